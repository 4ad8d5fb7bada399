#pragma once

#include "app/dictation/DictationPill.h"
#include "app/dictation/EarconPlayer.h"
#include "app/dictation/LandingText.h"
#include "app/shell/DictationControlling.h"
#include "core/base/CancelToken.h"
#include "core/dictation/DictationCoordinator.h"
#include "platform/Clock.h"
#include "platform/KeyEvents.h"
#include "platform/NetworkMonitor.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class EventTapEngine;
class GeminiClient;
class HistoryStore;
class LumavertPauseControl;
class MainWindowController;
class OnboardingWindowController;
class PillHUDController;
class RecoveryScanner;
class RetryQueue;
class WarmEnginePool;
class WindowHost;

// The application's owner of dictation: it builds the coordinator over the real services, routes
// the talk key's intents to it, drives the pill through each dictation and lands every outcome
// with its words, and wires the history, recovery and retry queue. Main thread.
class DictationController final : public QObject, public DictationControlling
{
    Q_OBJECT

public:
    using Earcon = EarconPlayer::Earcon;

    // Everything the controller would otherwise take from the process; tests give fakes.
    struct Options
    {
        // Services given here replace the real ones.
        DictationCoordinator::Services services;
        // Empty: the floating pill.
        std::shared_ptr<DictationPill> pill;
        // Empty: the real key tap of the display.
        std::shared_ptr<KeyEvents> keyEvents;
        // Empty: the system's network state.
        std::function<std::unique_ptr<NetworkMonitor>()> makeNetworkMonitor;
        // Empty: "history.sqlite" in the data root.
        std::optional<QString> historyPath;
        std::function<std::optional<QString>()> apiKey;
        // Empty: granted.
        std::function<bool()> accessibilityTrusted;
        std::function<bool()> microphoneAuthorized;
        // Empty: the built-in sound cues.
        std::function<void(Earcon)> playEarcon;
        Clock* clock = nullptr;
    };

    // How long the retry queue waits after a transient rate limit with no stated wait.
    static constexpr double rateLimitRetrySeconds = 60;

    DictationController();
    explicit DictationController(Options options, QObject* parent = nullptr);
    ~DictationController() override;

    // The readiness line and the microphone level, for the shell.
    std::function<void(const QString&)> onStatusChange;
    std::function<void(float)> onLevel;
    // The status item's look, when the controller draws its own pill.
    std::function<void(DictationPill::StatusItem)> onStatusItem;
    // Empty: the onboarding window and the main window of this controller.
    std::function<void()> onShowOnboarding;
    std::function<void(MainSection)> onOpenMain;
    // Neighbours not built yet hook in here; each slot outlives whoever fills it.
    // Onboarding shows its talk-key step: a press there is practice, not a dictation.
    std::function<bool()> onboardingAtTalkKey;
    // Offers a talk-key press to the writing tools; true when they took it.
    std::function<bool()> writingToolsTakeTalkKey;
    std::function<void()> onWindowEscape;
    std::function<void()> onWritingToolsGesture;

    void start(bool openMainWindow) override;
    void openMain(MainSection section) override;
    void openTranscribe() override;
    void newDraft() override;
    void showOnboarding() override;
    bool startHandsFree(SessionPurpose purpose) override;
    void handle(HotkeyIntent intent) override;
    void importFiles(const QStringList& files, bool launching) override;
    void finalizeForTermination() override;
    bool isClosingRecording() const override;
    void deleteAllHistory() override;

    // A short message in the pill that returns to rest after `seconds`.
    void showNotice(const QString& text, std::optional<PillAction> action, double seconds) override;
    bool isDictating() const;
    void handleSystemSleep();

    DictationCoordinator& coordinator() { return *m_coordinator; }
    bool engineActive() const { return m_engineActive; }
    int consecutiveSilentSessions() const { return m_consecutiveSilentSessions; }
    std::shared_ptr<HistoryStore> historyStore() const { return m_historyStore; }
    RetryQueue* retryQueue() const { return m_retryQueue.get(); }
    // Made when first opened.
    MainWindowController* mainWindow() const { return m_mainWindow.get(); }
    OnboardingWindowController* onboarding() const { return m_onboarding.get(); }
    // Null when a pill was given.
    PillHUDController* pillHUD() const { return m_pillHUD.get(); }

signals:
    // Crosses from the key tap's thread to the main thread, in order.
    void intentArrived(HotkeyIntent intent);

private:
    struct Notice
    {
        QString text;
        double seconds = 0;
        std::optional<Earcon> sound;
    };

    void configureEngine();
    void bind();
    void stateChanged();
    void land(DictationOutcome outcome);
    void flushPendingNotice(int delayMs);
    void showFailure(DictationFailure failure);
    void showPill(DictationPill::State state, const QString& text,
        std::optional<PillAction> action = std::nullopt);
    void scheduleDismiss(double seconds);
    void play(Earcon earcon);
    // A notice from outside the running dictation: held back while one runs.
    void parkNotice(Notice notice);
    void wireHistory();
    void drainAfterRateLimit();
    void refreshReadiness();
    bool onboardingShowsTalkKey() const;
    void explainNotReady();
    bool accessibilityTrusted() const;
    bool microphoneAuthorized() const;
    std::optional<QString> apiKey() const;

    Options m_options;
    Clock& m_clock;
    std::unique_ptr<WarmEnginePool> m_warmEngines;
    EarconPlayer* m_earcons = nullptr;
    std::shared_ptr<KeyEvents> m_keyEvents;
    std::unique_ptr<EventTapEngine> m_engine;
    std::unique_ptr<GeminiClient> m_gemini;
    std::shared_ptr<TranscriptionServicing> m_transcription;
    std::shared_ptr<HistoryStore> m_historyStore;
    std::unique_ptr<RecoveryScanner> m_recoveryScanner;
    std::unique_ptr<RetryQueue> m_retryQueue;
    std::unique_ptr<DictationCoordinator> m_coordinator;
    std::unique_ptr<PillHUDController> m_pillHUD;
    std::unique_ptr<WindowHost> m_windows;
    std::unique_ptr<LumavertPauseControl> m_pauseControl;
    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<OnboardingWindowController> m_onboarding;

    DictationState m_previousState;
    std::optional<Notice> m_pendingNotice;
    std::optional<qint64> m_sessionStartedAt;
    CancelToken m_dismissTask;
    CancelToken m_rateLimitDrain;
    std::optional<double> m_lastRetryAfter;
    bool m_engineActive = false;
    int m_consecutiveSilentSessions = 0;
};

} // namespace lumavert
