#pragma once

#include "app/dictation/DictationControlling.h"
#include "app/dictation/DictationNeighbours.h"
#include "app/dictation/SystemSettingsPane.h"
#include "app/news/MeetingControlling.h"
#include "app/news/MeetingValues.h"
#include "app/pill/DictationPill.h"
#include "app/pill/EarconPlayer.h"
#include "app/pill/LandingText.h"
#include "app/pill/MeetingIslandSource.h"
#include "app/pill/RestingPill.h"
#include "base/CancelToken.h"
#include "base/SecretBytes.h"
#include "base/TextModel.h"
#include "core/dictation/DictationCoordinator.h"
#include "core/foundation/HotkeyKey.h"
#include "core/insights/InsightsInput.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeyEvents.h"
#include "platform/KeySynthesizer.h"
#include "platform/NetworkMonitor.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class CorrectionWatcher;
class EventTapEngine;
class FocusedContext;
class HudPill;
class LastDictation;
class HistoryStore;
class KeyboardShortcuts;
class LandingKeeper;
struct NewsHost;
class MicSwitcher;
class MusicQuieter;
class PillHUDController;
class PillPresses;
class PillTimers;
class WindowNames;

// The application's owner of dictation: it builds the coordinator over the services the
// composition root gives, routes the talk key's intents to it, drives the pill through each
// dictation and lands every outcome with its words. It tells the shell what happens through
// signals and asks it through its neighbours.
// Main thread.
class DictationController final : public QObject, public DictationControlling
{
    Q_OBJECT

public:
    using Earcon = EarconPlayer::Earcon;

    // What the controller is built over. The composition root (AppServices) fills in the real
    // key tap, network, transcription, insertion, context and history; tests give fakes.
    struct Options
    {
        // Capture, transcription and insertion are required.
        DictationCoordinator::Services services;
        // Empty: the floating pill.
        std::shared_ptr<DictationPill> pill;
        // Required.
        std::shared_ptr<KeyEvents> keyEvents;
        std::function<std::unique_ptr<NetworkMonitor>()> makeNetworkMonitor;
        // Where the root opens the history; empty: "history.sqlite" in the data root.
        std::optional<QString> historyPath;
        // Null when the store could not be opened: history features are off.
        std::shared_ptr<HistoryStore> history;
        // The context the root built, whose selection an undo reads; null when one was given.
        std::shared_ptr<FocusedContext> focusedContext;
        std::function<std::optional<SecretBytes>()> apiKey;
        // Empty: granted.
        std::function<bool()> accessibilityTrusted;
        std::function<bool()> microphoneAuthorized;
        // False: the cues only go out as earconPlayed, for a test that listens or one that
        // stays quiet.
        bool soundCues = true;
        Clock* clock = nullptr;
        // Empty: the process's backends.
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Accessibility> accessibility;
        // Required.
        std::shared_ptr<KeySynthesizer> keys;
        // Empty: this process.
        std::optional<qint32> ownPID;
        // Empty: the process's reader of the names in the frontmost window.
        WindowNames* windowNames = nullptr;
        // Empty: the process's shortcut recorder, microphone switcher, music quieter and
        // correction watcher.
        KeyboardShortcuts* shortcuts = nullptr;
        MicSwitcher* micSwitcher = nullptr;
        MusicQuieter* musicQuieter = nullptr;
        CorrectionWatcher* correctionWatcher = nullptr;
        // Judges the words the user corrected; the root's is the lite Gemini model while a key
        // is stored.
        std::function<std::shared_ptr<TextModel>()> learningModel;
    };

    static constexpr double hintSeconds = 3;

    explicit DictationController(Options options, QObject* parent = nullptr);
    ~DictationController() override;

    // Whom the controller asks while it runs; null: no one, and each answer is no. Outlives
    // the controller.
    void setNeighbours(DictationNeighbours* neighbours) { m_neighbours = neighbours; }
    DictationNeighbours* neighbours() const { return m_neighbours; }
    // What keeps each landing's traces; null: none, and no undo is offered. Outlives the
    // controller's landings.
    void setLandingKeeper(LandingKeeper* keeper) { m_landingKeeper = keeper; }
    // What pastes the last dictation again; null: nothing is pasted.
    void setLastDictation(LastDictation* last) { m_lastDictation = last; }
    // What the pill's meeting island reads of the recording; null: no levels and no lines.
    void setMeetingIslandSource(MeetingIslandSource* source);
    // When the meeting recording in progress began; none while none records. While one does,
    // the resting pill is the meeting island.
    void setMeetingSince(const std::optional<QDateTime>& since);
    Clock& clock() const { return m_clock; }

    // With `openMainWindow`, the main window is asked for before the pill is put on screen:
    // the pill waits for presentHeldPill(), or for the first thing it has to show.
    void start(bool openMainWindow) override;
    // Puts the pill held by start() on screen; nothing when none is held.
    void presentHeldPill();
    // Starts the talk key once the key and permissions are in place, and says how ready it is.
    void refreshReadiness();
    void openMain(MainSection section) override;
    // The insights section with the share sheet of a period open.
    void openMain(MainSection section, InsightsPeriod sharing);
    void openTranscribe() override;
    void newDraft() override;
    void showOnboarding() override;
    bool startHandsFree(SessionPurpose purpose) override;
    void handle(HotkeyIntent intent) override;
    void finalizeForTermination() override;
    bool isClosingRecording() const override;
    void deleteAllHistory() override;

    // A short message in the pill that returns to rest after `seconds`.
    void showNotice(const QString& text, std::optional<PillAction> action, double seconds) override;
    // The same for the time the action asks: 3 s alone, 10 s with undoEdit, else 7 s.
    void showNotice(const QString& text, std::optional<PillAction> action = std::nullopt);
    static double noticeSeconds(std::optional<PillAction> action);
    // A notice from outside the running dictation: held back while one runs.
    void queueNotice(const QString& text, double seconds, std::optional<Earcon> sound);

    // The Ask panel's claim on Escape: while it holds, the key tap swallows a bare Escape and
    // reports it as windowEscapePressed.
    void setWindowWantsEscape(bool wants);
    bool isDictating() const;
    UpdatePrompt::Activity activity() const override;
    void handleSystemSleep();

    // The last dictation, or the newest in the history, into the front application.
    void pasteLast() override;
    std::optional<QString> lastTranscript() const override;
    void handlePillAction(PillAction action);
    bool meetingRecording() const { return m_neighbours && m_neighbours->meetingRecording(); }
    // What the resting pill's titles read when they are shown: the keys as set now and whether
    // a meeting records.
    RestingPill::Inputs restingPillInputs() const;
    std::optional<SecretBytes> apiKey() const;
    void handleToolbarItem(std::optional<RestingPill::ToolbarItem> item);
    void settingChanged(const std::optional<QString>& key);
    void restPillAfterMeeting();
    // The words the correction watcher just added, for the pill's undo.
    void noteLearnedWords(QStringList words) { m_lastLearnedWords = std::move(words); }
    const QStringList& lastLearnedWords() const { return m_lastLearnedWords; }
    // The last voice message or file item whose transcription ended; the pill's "open in
    // Transcribe" opens it.
    std::optional<QUuid> lastTranscribed() const { return m_lastTranscribed; }
    // What the pill returns to when nothing else is shown.
    DictationPill::State restingPillState() const;
    DictationPill::State pillState() const { return m_pillState; }

    DictationCoordinator& coordinator() { return *m_coordinator; }
    EventTapEngine& keyTap() { return *m_engine; }
    bool engineActive() const { return m_engineActive; }
    int consecutiveSilentSessions() const { return m_consecutiveSilentSessions; }
    std::shared_ptr<HistoryStore> historyStore() const { return m_options.history; }
    // What the controller was built over, for what the root makes beside it.
    const Options& options() const { return m_options; }
    // Null when a pill was given.
    PillHUDController* pillHUD() const { return m_pillHUD.get(); }

    // The correction watcher's report: the pill says so and offers to take them back.
    void showLearnedWords(const QStringList& words);
    // What news reads of the pill: the weekly report, celebrations, learned words and the
    // shell's meeting prompts read it, and show through the slots below.
    NewsHost newsHost();
    void showPill(DictationPill::State state, const QString& text,
        std::optional<PillAction> action = std::nullopt);
    void showCelebration(
        const QString& text, const QString& symbol, std::optional<PillAction> action);
    void scheduleDismiss(double seconds);
    // Holds a notice until the running dictation has ended, replacing one held before.
    void holdNotice(const QString& text, double seconds);
    void play(Earcon earcon);
    void noteTranscribed(const QUuid& item) { m_lastTranscribed = item; }

signals:
    // A sound cue of the dictation, played by the built-in cues unless soundCues is off.
    void earconPlayed(DictationController::Earcon earcon);
    // Crosses from the key tap's thread to the main thread, in order.
    void intentArrived(HotkeyIntent intent);

    // The main window at a section, and onboarding: the shell owns both.
    void mainRequested(MainSection section);
    void onboardingRequested();
    // The talk key and the pill are wired; what keeps the history may start.
    void started();
    // A dictation failed on a transient rate limit.
    void rateLimited();
    // Every history row and session folder is to go, but `keep`'s, the running dictation's.
    void allHistoryDeletionRequested(const std::optional<QString>& keep);
    // An inserted dictation landed and the pill is back at rest: news may show.
    void restedAfterInsert(const QDateTime& landedAt);
    // Words the correction watcher learned, for news to show while no dictation runs.
    void learnedWordsToShow(const QStringList& words);
    // The talk key listens with a key stored: the microphone may be made ready.
    void talkKeyReady();
    // The talk key listens, with a key stored or not.
    void talkKeyListening();
    // The settings window at an anchor; the shell's deletes history through this controller.
    void settingsRequested(const std::optional<QString>& anchor);
    // The desktop's own settings page, for a permission the pill asks for.
    void systemSettingsRequested(SystemSettingsPane::Pane pane);

    // The readiness line and the microphone level, for the shell.
    void statusChanged(const QString& line);
    void levelChanged(float level);
    // The status item's look, when the controller draws its own pill.
    void statusItemChanged(DictationPill::StatusItem item);
    // A practice press on onboarding's talk-key step went down or ended.
    void onboardingTalkKeyHeld(bool held);
    void windowEscapePressed();
    // The writing tools' key gesture and their toolbar button.
    void writingToolsGesture();
    void writingToolsToggleRequested();
    // Starting or stopping the meeting notes.
    void meetingNotesRequested(bool start);
    void askVoiceQuestionRequested();
    // A spoken Ask question and the folder of its session.
    void askQuestionHeard(const QString& question, const QString& folder);
    // The pill's undo buttons (undoEdit, useWhatISaid, undoFill), for what keeps the landings.
    void undoRequested(PillAction action);
    // The learned words the pill took back.
    void wordsTakenBack(const QStringList& words);
    // Pill actions whose owner has no window yet (meeting notes panel, weekly report, …).
    void otherPillActionRequested(PillAction action);
    // "openMeetingNotes": the meeting card goes and the notepad comes to the front.
    void meetingNotepadRequested();

private:
    // Says the tap's state again when it changes after start.
    void followTapState();
    struct Notice
    {
        QString text;
        double seconds = 0;
        std::optional<Earcon> sound;
        std::optional<PillAction> action = std::nullopt;
    };

    void configureEngine();
    void bind();
    void observeNotifications();
    void openPane(SystemSettingsPane::Pane pane);
    void stateChanged();
    void land(const DictationLanding& landing);
    void flushPendingNotice(int delayMs);
    void showFailure(DictationFailure failure);
    // A hint for the user while dictating: over the pill for a moment, then back.
    void showHint(const QString& hint);
    // A notice from outside the running dictation: held back while one runs.
    void parkNotice(Notice notice);
    void explainNotReady();
    // The readiness line and the status item's look that goes with it.
    void publishReadiness(const QString& line, DictationPill::StatusItem statusItem);
    // The readiness line and icon for the stored key; talkKeyReady once there is one.
    void tellKeyReadiness();
    bool accessibilityTrusted() const;
    bool microphoneAuthorized() const;

    Options m_options;
    Clock& m_clock;
    DictationNeighbours* m_neighbours = nullptr;
    LandingKeeper* m_landingKeeper = nullptr;
    LastDictation* m_lastDictation = nullptr;
    // The pill this controller drew, when none was given.
    HudPill* m_hudPill = nullptr;
    std::optional<QDateTime> m_meetingSince;
    std::unique_ptr<EventTapEngine> m_engine;
    // Goes after the coordinator whose state it reads.
    std::unique_ptr<PillTimers> m_pillTimers;
    std::unique_ptr<DictationCoordinator> m_coordinator;
    std::unique_ptr<PillHUDController> m_pillHUD;
    // A press held back as practice is down: what ends it is practice too.
    bool m_practicePress = false;
    QStringList m_lastLearnedWords;
    std::optional<QUuid> m_lastTranscribed;
    DictationPill::State m_pillState = DictationPill::State::idleDot;

    DictationState m_previousState;
    std::optional<Notice> m_pendingNotice;
    std::optional<qint64> m_sessionStartedAt;
    std::optional<QDateTime> m_lastLanding;
    CancelToken m_dismissTask;
    // Until when the hint on show stays while its dictation moves on (monotonic).
    std::optional<qint64> m_hintUntilMs;
    CancelToken m_noticeTasks;
    bool m_engineActive = false;
    bool m_pillHeld = false;
    // The keyring is read once the held main window has drawn.
    bool m_keyCheckHeld = false;
    int m_consecutiveSilentSessions = 0;
};

} // namespace lumavert
