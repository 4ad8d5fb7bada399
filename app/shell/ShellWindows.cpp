#include "app/shell/ShellWindows.h"

#include "app/dictation/DictationController.h"
#include "app/dictation/LumavertPause.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/shell/LumavertPauseControl.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/WindowHost.h"
#include "app/updates/Updater.h"
#include "base/HandOver.h"

#include <QQuickWindow>

#include <memory>

#include <utility>

namespace lumavert {

ShellWindows::ShellWindows(DictationController& dictation, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_dictation(dictation)
    , m_clock(clock)
{
    connect(&dictation, &DictationController::mainRequested, this, &ShellWindows::openMain);
    connect(
        &dictation, &DictationController::onboardingRequested, this, &ShellWindows::showOnboarding);
    connect(&dictation, &DictationController::levelChanged, this, [this](float level) {
        if (m_onboarding)
            m_onboarding->model().setMicLevel(level);
    });
    connect(&dictation, &DictationController::onboardingTalkKeyHeld, this, [this](bool held) {
        if (m_onboarding)
            m_onboarding->model().setTalkKeyHeld(held);
    });
}

ShellWindows::~ShellWindows() = default;

void ShellWindows::openMain(MainSection section)
{
    // Each page given after the window is made would build the shown section again.
    if (m_launching) {
        m_heldMain = section;
        return;
    }
    if (!m_mainWindow) {
        m_windows = std::make_unique<WindowHost>();
        m_pauseControl = std::make_unique<LumavertPauseControl>(LumavertPause::shared(), m_clock);
        m_mainWindow = std::make_unique<MainWindowController>(*m_windows, m_pauseControl.get());
        m_mainWindow->setPages(m_pages);
        MainWindowModel* model = &m_mainWindow->model();
        connect(model, &MainWindowModel::settingsRequested, this, &ShellWindows::settingsRequested);
        connect(model, &MainWindowModel::setupRequested, this, [this] { showOnboarding(); });
        const auto showUpdate = [this] {
            m_mainWindow->model().setUpdateReady(Updater::shared().ready().has_value());
        };
        connect(&Updater::shared(), &Updater::readyChanged, this, showUpdate);
        showUpdate();
        m_mainWindow->show(section);
        followFirstFrame();
        return;
    }
    m_mainWindow->show(section);
}

void ShellWindows::followFirstFrame()
{
    QQuickWindow* window = m_mainWindow->window();
    // The pill held for the window's sake shows once the window has drawn.
    const auto drawn = [this] {
        m_dictation.presentHeldPill();
        emit mainWindowDrawn();
    };
    if (!window) {
        drawn();
        return;
    }
    // Closed before it drew, it draws nothing to wait for.
    auto connections
        = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    const auto once = [this, connections, drawn] {
        disconnect(connections->first);
        disconnect(connections->second);
        postTo(this, drawn);
    };
    connections->first = connect(window, &QQuickWindow::frameSwapped, this, once);
    connections->second = connect(window, &QWindow::visibleChanged, this, [once](bool visible) {
        if (!visible)
            once();
    });
}

void ShellWindows::finishLaunching()
{
    m_launching = false;
    if (const std::optional<MainSection> held = std::exchange(m_heldMain, std::nullopt))
        openMain(*held);
}

void ShellWindows::setPages(const QVariantMap& pages)
{
    m_pages = pages;
    if (m_mainWindow)
        m_mainWindow->setPages(pages);
}

void ShellWindows::setPage(const QString& key, const QVariant& page)
{
    m_pages.insert(key, page);
    if (m_mainWindow)
        m_mainWindow->setPages(m_pages);
}

void ShellWindows::showOnboarding()
{
    if (!m_onboarding) {
        m_onboarding = std::make_unique<OnboardingWindowController>(OnboardingModel::Services {});
        OnboardingModel* model = &m_onboarding->model();
        // Finished: the key and permissions are in place, so the talk key can listen now.
        connect(model, &OnboardingModel::finished, &m_dictation,
            &DictationController::refreshReadiness);
        // The talk-key and try-it steps need the key tap before onboarding is finished.
        connect(model, &OnboardingModel::keyStored, &m_dictation, [dictation = &m_dictation] {
            if (!dictation->engineActive())
                dictation->refreshReadiness();
        });
    }
    m_onboarding->show();
}

bool ShellWindows::onboardingAtTalkKey() const
{
    return m_onboarding && m_onboarding->window() && m_onboarding->window()->isVisible()
        && m_onboarding->model().step() == OnboardingStep::talkKey;
}

} // namespace lumavert
