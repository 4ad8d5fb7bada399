#pragma once

#include "core/foundation/MainSection.h"
#include "platform/Clock.h"

#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace lumavert {

class DictationController;
class LumavertPauseControl;
class MainWindowController;
class OnboardingWindowController;
class WindowHost;

// The shell's windows around dictation: the main window and onboarding, each made when first
// asked for, and the settings window. It shows them when the dictation controller asks, and
// feeds onboarding the microphone level and the practice press. Main thread.
class ShellWindows final : public QObject
{
    Q_OBJECT

public:
    ShellWindows(DictationController& dictation, Clock& clock, QObject* parent = nullptr);
    ~ShellWindows() override;

    // While launching, held until finishLaunching: the window is made once, with every page.
    void openMain(MainSection section);
    // The launch has given every page; a main window asked for before opens now.
    void finishLaunching();
    // The main window's pages by section raw value (see MainWindowController::setPages).
    void setPages(const QVariantMap& pages);
    // Adds or replaces one of them.
    void setPage(const QString& key, const QVariant& page);
    void showOnboarding();
    // Onboarding shows its talk-key step: a press there is practice, not a dictation.
    bool onboardingAtTalkKey() const;

    // Null until first opened.
    MainWindowController* mainWindow() const { return m_mainWindow.get(); }
    OnboardingWindowController* onboarding() const { return m_onboarding.get(); }

signals:
    // The main window asks for settings; the shell owns that window.
    void settingsRequested(const std::optional<QString>& anchor);
    // A turn after the main window's first frame, once per window made; or at once when it
    // could not be made.
    void mainWindowDrawn();

private:
    void followFirstFrame();

    DictationController& m_dictation;
    Clock& m_clock;
    std::unique_ptr<WindowHost> m_windows;
    std::unique_ptr<LumavertPauseControl> m_pauseControl;
    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
    QVariantMap m_pages;
    bool m_launching = true;
    std::optional<MainSection> m_heldMain;
};

} // namespace lumavert
