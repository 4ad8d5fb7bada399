#pragma once

#include "app/dictation/DictationController.h"
#include "app/dictation/DictationControlling.h"
#include "app/meetings/TranscriptPlayback.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UrlCommands.h"
#include "core/agent/LocalAsk.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class AppServices;
class AskController;
class AskPanelController;
class AskPanelModel;
class AgentController;
class DictationNeighbours;
class DictationController;
class LandingMemory;
class MeetingAskSection;
class MeetingAskSectionSource;
class MeetingController;
class MeetingDetector;
class MeetingNews;
class ShellWindows;
class StatusItemController;
class PageKeptAudio;
class TranscribeAudio;
class PageCrossfade;
class TranscribeFiles;
class TranscribeNavigator;
class TranscribePageModel;
class TranscriptExportFiles;
class UpdateCardController;
class DictationShortcuts;
class DraftEditorRegistry;
class DraftsModel;
class LastPaste;
class HistoryPageModel;
class InsightsPageModel;
class PreviousApp;
class ReferenceHighlight;
class QuickDraftController;
class VoiceEntries;
class WeeklyReportWindowController;
class WhatsNewWindowController;
class WindowHost;
class WritingToolsController;
class DictionaryPageModel;
class DictationWeekPanelModel;
class SnippetsPageModel;
class GuidedMeetingTour;
class MeetingImport;
class MeetingPageActions;
class MeetingsPageModel;
class MeetingKeptAudio;
class MeetingAskThreads;
class VoiceMessageWiring;
class VoiceNoteOpenerOffer;

// All real start-up: one instance per user, the real backends, the long-lived controllers, URL
// commands and opened files (queued while launching), pause, updates, and quitting.
// Also the maker of the Meetings page's players.
class AppDelegate final : public QObject, public TranscriptPlaybackMaker
{
    Q_OBJECT

public:
    // Where files opened with the application go.
    class OpenedFiles
    {
    public:
        virtual ~OpenedFiles() = default;
        // `launching` when they came with the launch.
        virtual void open(const QStringList& files, bool launching) = 0;
    };

    struct Options
    {
        // Empty: the real instance rule on the session bus.
        std::function<SingleInstance::Role(const QStringList& arguments)> claimInstance;
        // Empty: the process's real backends.
        std::function<void()> installBackends;
        // Empty: the stand-in, unless `buildDictation`.
        std::function<std::unique_ptr<DictationControlling>()> makeDictationController;
        // The real dictation controller, built at the composition root over the real services
        // and wired to the status item and the writing tools.
        bool buildDictation = false;
        // Set: the real controller over these options, their services not given filled in by
        // the composition root.
        std::optional<DictationController::Options> dictationOptions;
        // Empty: the settings window.
        std::function<void(const std::optional<QString>& anchor)> showSettings;
        Clock* clock = nullptr;
        bool startUpdater = true;
        bool showStatusItem = true;
        // Empty: the meeting import.
        std::shared_ptr<OpenedFiles> openedFiles;
    };

    static constexpr std::chrono::milliseconds launchFilesDelay { 500 };
    // Shown when the last window closes while no panel shows the status item.
    static constexpr const char* stillRunningNotice
        = "Lumavert is still running. Open it again from your applications to see its window.";
    // How long quitting waits for a recording's last words and its file to be written: the
    // longest trailing capture, its tail and the file's close.
    static constexpr std::chrono::milliseconds recordingCloseLimit { 2500 };

    AppDelegate();
    explicit AppDelegate(Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // False when another instance runs: it has the arguments, and this process should quit.
    bool applicationWillFinishLaunching(const QStringList& arguments);
    void applicationDidFinishLaunching();
    // Finalizes a recording and waits, at most `recordingCloseLimit`, until its audio is on disk,
    // so that the next launch recovers all of it.
    void applicationShouldTerminate();
    // The settings window at an anchor, its delete-all-history action pointed at the controller.
    void openSettings(const std::optional<QString>& anchor);

    // Arguments of this launch or of a later one: URLs of any scheme go to the URL commands,
    // the rest are files.
    void handleSecondLaunch(const QStringList& arguments);
    void handleArguments(const QStringList& arguments);
    void handleGetURL(const QString& url);
    void openFiles(const QStringList& files);

    bool isLaunching() const { return !m_dictationController; }
    DictationControlling* dictationController() const { return m_dictationController.get(); }
    // The writing-tools panel's owner: the shortcut and the pill call its toggle().
    WritingToolsController* writingTools() const { return m_writingTools.get(); }
    // The Ask conversation: the tray, the pill's Ask button and spoken questions reach it.
    AskController* ask() const { return m_ask.get(); }
    // The marks over what a screen answer points at: shown by the voice agent, cleared at
    // every hide of the Ask panel.
    ReferenceHighlight* referenceHighlight() const { return m_referenceHighlight.get(); }
    // The voice agent the dictation's agent requests go to; null with a given controller.
    AgentController* agent() const { return m_agent.get(); }
    // Null until the real dictation controller is made.
    MeetingController* meetings() const;
    MeetingDetector* callDetector() const;
    // The questions and answers about meetings, one thread per meeting for all who ask.
    std::shared_ptr<MeetingAskThreads> meetingAskThreads();
    UrlCommands& urlCommands() { return *m_urlCommands; }
    UpdateCardController* updateCard() const { return m_updateCard.get(); }
    // Null before launch has finished; without a panel it has no icon until one appears.
    StatusItemController* statusItem() const { return m_statusItem.get(); }
    // What the user is doing, for the updater and the update card: the dictation controller's
    // dictation, meeting and last landing, and the open panels.
    UpdatePrompt::Activity activity() const;

    AppServices& services() { return *m_services; }
    // The drafts, their editors and the quick-draft panel; made at launch.
    DraftsModel* drafts() const { return m_drafts.get(); }
    QuickDraftController* quickDraft() const { return m_quickDraft.get(); }
    // The real controller and its windows, when this delegate built it.
    DictationController* dictation() const { return m_dictation; }
    ShellWindows* dictationWindows() const { return m_dictationWindows.get(); }
    // Null before launch finished.
    VoiceMessageWiring* voiceMessages() const { return m_voiceMessages.get(); }

    // A player for the meeting the Meetings page opens.
    std::unique_ptr<TranscriptPlayback> make(const QUuid& meeting) override;

private slots:
    // The application's own links, opened from inside it: handled here, never handed to the
    // desktop, which may not know this executable.
    void openOwnLink(const QUrl& url);

private:
    QCoro::Task<> handOnLaunchFiles(QStringList files);
    void createStatusItem();
    void wireUpdates();
    std::unique_ptr<DictationControlling> makeDictation();
    void wireWritingTools();
    void wireAsk();
    void wireAskPanel();
    // The voice agent's form filler over the dictation's insertion road.
    void makeFormFiller();
    // The voice agent between the dictation's coordinator, its pill and the Ask panel.
    void wireAgent();
    // A cited item of the user's own: only a stored one opens, on its page.
    void openAskSource(LocalAsk::Kind kind, const QString& id);
    // Before the controller: the inserter tries the draft editors first.
    void makeDrafts();
    // After it: the shortcut, the tray, the main window's page, the paste.
    void wireDrafts();
    // The dictionary page and the week panel of the dictation page.
    void wireDictionary();
    // The snippets page.
    void wireSnippets();
    // The week's dictation panel's model, made on first use.
    DictationWeekPanelModel* weekPanel();
    // The dictation section's History page, when the history store is open.
    void addHistoryPage(QVariantMap& pages);
    // The meetings section's page over the meeting store.
    void addMeetingsPage(QVariantMap& pages);
    void wireMeetingTour(MeetingsPageModel& page, MeetingController& controller);
    // The opener of the Transcribe page, made on first use; it opens the main window once
    // the dictation controller exists.
    TranscribeNavigator& transcribeNavigator();
    // The application's kept copies of transcribed audio, made on first use.
    TranscribeAudio& transcribeAudio();
    // A detail page's "Delete Audio…" over those copies.
    MeetingKeptAudio& detailKeptAudio();
    // When the theme's crossfade last ran, for the pages it makes again.
    const PageCrossfade& pageCrossfade();
    // The offer to open received voice notes, shared by the page and the panel.
    std::shared_ptr<VoiceNoteOpenerOffer> voiceNoteOffer();
    // The transcribe section's page over the meeting store and the import.
    void addTranscribePage(QVariantMap& pages);
    void updateWindowEscape();
    // The insights page and the sidebar's insights row; share files of earlier runs go.
    void wireInsights();

    Options m_options;
    Clock& m_clock;
    std::unique_ptr<AppServices> m_services;
    // Outlives the controller that asks it.
    std::unique_ptr<DictationNeighbours> m_neighbours;
    // The real controller when this delegate built it.
    DictationController* m_dictation = nullptr;
    // The companion windows' voice entries beside it; they end with it.
    QPointer<VoiceEntries> m_voiceEntries;
    QPointer<DictationShortcuts> m_shortcuts;
    QPointer<LandingMemory> m_landings;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DictationControlling> m_dictationController;
    std::unique_ptr<WritingToolsController> m_writingTools;
    std::unique_ptr<AskController> m_ask;
    // The Ask panel's window side and its view's model, made with the conversation; shared, as
    // dictation's inserter holds the panel's field weakly.
    std::shared_ptr<AskPanelController> m_askPanel;
    std::unique_ptr<AskPanelModel> m_askPanelModel;
    std::unique_ptr<ReferenceHighlight> m_referenceHighlight;
    // The voice agent, when this delegate built the dictation controller.
    std::shared_ptr<AgentController> m_agent;
    std::unique_ptr<UrlCommands> m_urlCommands;
    std::unique_ptr<WindowHost> m_windows;
    std::unique_ptr<WhatsNewWindowController> m_whatsNew;
    std::unique_ptr<WeeklyReportWindowController> m_weeklyReport;
    std::unique_ptr<UpdateCardController> m_updateCard;
    QStringList m_pendingLaunchURLs;
    QStringList m_pendingFiles;
    bool m_userLaunch = true;
    std::unique_ptr<StatusItemController> m_statusItem;
    // Before the controller whose signals it follows.
    std::unique_ptr<ShellWindows> m_dictationWindows;
    std::unique_ptr<MeetingNews> m_meetingNews;
    // The meeting controller's start and stop from the pill, the shortcuts and the tray.
    void wireMeetings();
    // Made with the meeting controller on first use; null without one.
    MeetingImport* meetingImport();
    void importOpenedFiles(const QStringList& files, bool launching);
    // The notepad's requests, and showing it from the pill, the tray and the Meetings page.
    void wireNotepad();
    void showNotepad();
    QPointer<LastPaste> m_lastPaste;
    std::unique_ptr<DraftEditorRegistry> m_draftEditors;
    std::unique_ptr<DraftsModel> m_drafts;
    std::unique_ptr<HistoryPageModel> m_historyPage;
    std::unique_ptr<PreviousApp> m_draftsPreviousApp;
    std::unique_ptr<QuickDraftController> m_quickDraft;
    std::unique_ptr<DictionaryPageModel> m_dictionary;
    std::unique_ptr<DictationWeekPanelModel> m_weekPanel;
    std::unique_ptr<SnippetsPageModel> m_snippets;
    std::unique_ptr<MeetingPageActions> m_meetingActions;
    std::unique_ptr<MeetingImport> m_meetingImport;
    // Outlives the pages whose open meeting deletes its audio through it.
    std::unique_ptr<MeetingKeptAudio> m_detailKeptAudio;
    std::unique_ptr<MeetingsPageModel> m_meetingsPage;
    std::shared_ptr<MeetingAskThreads> m_meetingAskThreads;
    std::unique_ptr<GuidedMeetingTour> m_meetingTour;
    // The notepad's ask row and answer card, over the controller.
    std::unique_ptr<MeetingAskSectionSource> m_notepadAskSource;
    std::unique_ptr<MeetingAskSection> m_notepadAsk;
    std::unique_ptr<InsightsPageModel> m_insightsPage;
    // The voice-message controller and the Transcribe items' jobs, after Ask and the tools.
    void wireVoiceMessages();
    std::unique_ptr<VoiceMessageWiring> m_voiceMessages;
    std::unique_ptr<TranscribeNavigator> m_transcribeNavigator;
    std::unique_ptr<TranscribeFiles> m_transcribeFiles;
    std::unique_ptr<PageCrossfade> m_pageCrossfade;
    // A voice message's page exports through it.
    std::unique_ptr<TranscriptExportFiles> m_transcriptExports;
    std::unique_ptr<TranscribePageModel> m_transcribePage;
    std::shared_ptr<TranscribeAudio> m_transcribeAudio;
    std::unique_ptr<PageKeptAudio> m_pageKeptAudio;
    std::shared_ptr<VoiceNoteOpenerOffer> m_voiceNoteOffer;
};

} // namespace lumavert
