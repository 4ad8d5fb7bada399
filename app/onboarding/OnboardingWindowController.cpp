#include "app/onboarding/OnboardingWindowController.h"

#include "app/ui/UiModule.h"
#include "core/cloud/GeminiClient.h"
#include "core/input/AudioCaptureEngine.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/AudioDevices.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumavert_OnboardingPlugin)

namespace lumavert {

OnboardingWindowController::OnboardingWindowController(
    OnboardingModel::Services services, QObject* parent)
    : QObject(parent)
{
    m_model = std::make_unique<OnboardingModel>(withDefaults(std::move(services)));
}

OnboardingWindowController::~OnboardingWindowController()
{
    // The window goes before the model it binds to.
    m_engine.reset();
}

OnboardingModel::Services OnboardingWindowController::withDefaults(
    OnboardingModel::Services services)
{
    if (!services.checkKey) {
        // The key under test is not stored yet: the client reads it from here.
        m_client = std::make_unique<GeminiClient>(
            [this]() -> std::optional<SecretBytes> { return m_keyUnderTest.copy(); });
        services.checkKey = [this](QString key, QUrl endpoint) {
            m_keyUnderTest = SecretBytes::fromUtf16(key);
            return m_client->validateKey(endpoint);
        };
    }
    if (!services.microphones)
        services.microphones = &OnboardingWindowController::machineMicrophones;
    if (!services.accessibilityAnswers)
        services.accessibilityAnswers = &OnboardingWindowController::accessibilityBusAnswers;
    if (!services.accessibilitySwitch)
        services.accessibilitySwitch = AccessibilitySwitch::current();
    if (!services.makeMicrophoneCapture)
        services.makeMicrophoneCapture = [] { return std::make_shared<AudioCaptureEngine>(); };
    return services;
}

void OnboardingWindowController::show()
{
    if (!m_window) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        prepare(*m_engine);
        m_engine->setInitialProperties({ { QStringLiteral("model"),
            QVariant::fromValue(static_cast<QObject*>(m_model.get())) } });
        m_engine->load(
            QUrl(QStringLiteral("qrc:/qt/qml/Lumavert/Onboarding/OnboardingWindow.qml")));
        const auto roots = m_engine->rootObjects();
        m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
        if (!m_window)
            return;
        // The first window a user meets stands in the middle of the screen, not where the
        // window manager puts windows that do not say.
        if (const QScreen* screen = m_window->screen()) {
            QRect frame(QPoint(), m_window->size());
            frame.moveCenter(screen->availableGeometry().center());
            m_window->setPosition(frame.topLeft());
        }
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            m_model->setShown(visible);
            if (!visible)
                emit closed();
        });
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void OnboardingWindowController::close()
{
    if (m_window)
        m_window->close();
}

void OnboardingWindowController::prepare(QQmlEngine& engine)
{
    UiModule::prepare(engine);
}

QStringList OnboardingWindowController::machineMicrophones()
{
    auto devices = AudioDevices::current();
    const auto all = devices->devices();
    if (!all)
        return {};
    const quint32 defaultId = devices->defaultInputDevice().value_or(0);
    QStringList names;
    for (const auto& device : *all) {
        if (device.inputStreamCount.value_or(0) <= 0 || !device.name)
            continue;
        if (device.id == defaultId)
            names.prepend(*device.name);
        else
            names.append(*device.name);
    }
    return names;
}

bool OnboardingWindowController::accessibilityBusAnswers()
{
    return Accessibility::busAnswers();
}

} // namespace lumavert
