#include "app/settings/SettingsWindowController.h"

#include "app/dictation/KeyboardShortcuts.h"
#include "app/microphone/MicSettingsModel.h"
#include "app/settings/AdvancedOverrides.h"
#include "app/settings/GeminiKeySection.h"
#include "app/settings/SettingsModule.h"
#include "app/settings/SettingsPane.h"
#include "app/updates/Updater.h"
#include "base/HandOver.h"
#include "core/foundation/FileLayout.h"
#include "core/history/RetentionPolicy.h"

#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace lumavert {

SettingsWindowController& SettingsWindowController::shared()
{
    static SettingsWindowController* instance = new SettingsWindowController();
    return *instance;
}

void SettingsWindowController::show(const std::optional<QString>& anchor)
{
    shared().showAt(anchor);
}

namespace {

QCoro::Task<> checkForUpdatesNow()
{
    // The result shows in the update card; nothing waits here.
    (void)co_await Updater::shared().checkForUpdates(true);
}

void purgeOffMainThread(int days)
{
    const QString folder = FileLayout::recordingsFolder();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    (void)runInPool([folder, now, days] { RetentionPolicy { days }.purge(folder, now); });
}

} // namespace

SettingsWindowController::SettingsWindowController()
    : m_keySection(std::make_unique<GeminiKeySection>())
    , m_overrides(std::make_unique<AdvancedOverrides>())
{
    SettingsPane::Options options;
    options.readPlatform = &SettingsValues::livePlatform;
    options.canCheckForUpdates = Updater::shared().isStarted();
    m_pane = std::make_unique<SettingsPane>(std::nullopt, std::move(options));
    connect(m_pane.get(), &SettingsPane::audioRetentionChanged, this, &purgeOffMainThread);
    connect(m_pane.get(), &SettingsPane::deleteAllHistoryRequested, this,
        &SettingsWindowController::deleteAllHistoryRequested);
    connect(m_pane.get(), &SettingsPane::urlOpenRequested, this,
        [](const QUrl& url) { QDesktopServices::openUrl(url); });
    connect(m_pane.get(), &SettingsPane::updateCheckRequested, this, [] { checkForUpdatesNow(); });
    m_microphones = std::make_unique<MicSettingsModel>(false);
    if (m_overrides->expanded())
        m_pane->setAdvancedExpanded(true);
    connect(m_keySection.get(), &GeminiKeySection::changed, this, [this] {
        m_pane->adoptKeyState(
            m_keySection->keyStatus(), m_keySection->hasStoredKey(), m_keySection->maskedKey());
    });
    connect(m_overrides.get(), &AdvancedOverrides::changed, this,
        [this] { m_pane->setActiveModel(m_overrides->activeModel()); });
    // Permissions granted in the desktop's settings show when the user comes back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_pane->refreshPlatformState();
        });
    // The pane opens the card for an anchor or a reveal; only the card's own row closes it.
    connect(m_pane.get(), &SettingsPane::advancedExpandedChanged, this,
        [this] { m_overrides->setExpanded(m_pane->advancedExpanded()); });
    connect(m_overrides.get(), &AdvancedOverrides::changed, this,
        [this] { m_pane->setAdvancedExpanded(m_overrides->expanded()); });
}

SettingsWindowController::~SettingsWindowController()
{
    release();
}

QRect SettingsWindowController::placement(
    const QRect& area, QSize preferred, int minimum, int frame)
{
    const int height = std::max(minimum, std::min(preferred.height(), area.height() - frame));
    const int width = std::min(preferred.width(), area.width());
    const int x = area.left() + std::max(0, (area.width() - width) / 2);
    const int y = area.top() + frame + std::max(0, (area.height() - frame - height) / 2);
    return { x, y, width, height };
}

void SettingsWindowController::showAt(const std::optional<QString>& anchor)
{
    // Through no anchor and, a turn later, the word: the same word twice still lands again.
    m_pane->setAnchor(std::nullopt);
    QTimer::singleShot(
        0, this, [this, anchor] { m_pane->setAnchor(anchor.value_or(QStringLiteral("general"))); });
    const bool made = !m_window;
    if (!m_window)
        build();
    if (!m_window)
        return;
    if (made) {
        // Left to the window manager, a window as tall as a small screen can open with its
        // bottom off it.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = m_window->screen();
        if (screen) {
            constexpr int titleBar = 32;
            m_window->setGeometry(placement(screen->availableGeometry(), m_window->size(),
                m_window->minimumHeight(), titleBar));
        }
    }
    m_pane->appear();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SettingsWindowController::build()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    SettingsModule::prepare(*m_engine);
    m_engine->setInitialProperties({
        { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(m_pane.get())) },
        { QStringLiteral("keySection"),
            QVariant::fromValue(static_cast<QObject*>(m_keySection.get())) },
        { QStringLiteral("overrides"),
            QVariant::fromValue(static_cast<QObject*>(m_overrides.get())) },
        { QStringLiteral("microphones"),
            QVariant::fromValue(static_cast<QObject*>(m_microphones.get())) },
        { QStringLiteral("shortcuts"),
            QVariant::fromValue(static_cast<QObject*>(&KeyboardShortcuts::shared())) },
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Lumavert/Settings/SettingsWindow.qml")));
    const auto roots = m_engine->rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!m_window) {
        m_engine.reset();
        return;
    }
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        // Not from inside the window's own signal.
        if (!visible)
            QTimer::singleShot(0, this, [this] {
                if (m_window && !m_window->isVisible())
                    release();
            });
    });
}

void SettingsWindowController::release()
{
    m_window = nullptr;
    m_engine.reset();
    // A window opened again starts at the top.
    m_pane->keepScroll(0);
}

} // namespace lumavert
