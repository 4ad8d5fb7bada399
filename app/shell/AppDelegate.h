#pragma once

#include "app/dictation/DictationController.h"
#include "app/dictation/DictationControlling.h"
#include "app/shell/HeapAtRest.h"
#include "app/shell/ShortcutOptions.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UrlCommandsWiring.h"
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

class AgentController;
class AppServices;
class AskController;
class AskWiring;
class DictationNeighbours;
class DictationShortcuts;
class DraftsModel;
class LandingMemory;
class LastPaste;
class LibraryWiring;
class MeetingController;
class MeetingDetector;
class MeetingsWiring;
class PanelEngine;
class QuickDraftController;
class ReferenceHighlight;
class ShellWindows;
class ShellWiring;
class StatusItemController;
class TranscribeWiring;
class TrayWiring;
class UpdateCardController;
class UpdatesWiring;
class VoiceEntries;
class VoiceMessageWiring;
class WritingToolsController;
class WritingToolsWiring;

// All real start-up: one instance per user, the real backends, the long-lived controllers, URL
// commands and opened files (queued while launching), pause, updates, and quitting. Each
// subsystem's wiring is its own (the *Wiring classes beside this); here is the order they are
// made in and how long they live.
class AppDelegate final : public QObject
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
    WritingToolsController* writingTools() const;
    // The Ask conversation: the tray, the pill's Ask button and spoken questions reach it.
    AskController* ask() const;
    // The marks over what a screen answer points at: shown by the voice agent, cleared at
    // every hide of the Ask panel.
    ReferenceHighlight* referenceHighlight() const;
    // The voice agent the dictation's agent requests go to; null with a given controller.
    AgentController* agent() const { return m_agent.get(); }
    // Null until the real dictation controller is made.
    MeetingController* meetings() const;
    MeetingDetector* callDetector() const;
    UrlCommands& urlCommands() { return m_urlCommands->commands(); }
    UpdateCardController* updateCard() const;
    // Null before launch has finished; without a panel it has no icon until one appears.
    StatusItemController* statusItem() const;
    // What the user is doing, for the updater and the update card: the dictation controller's
    // dictation, meeting and last landing, and the open panels.
    UpdatePrompt::Activity activity() const;

    AppServices& services() { return *m_services; }
    // The drafts, their editors and the quick-draft panel; made at launch.
    DraftsModel* drafts() const;
    QuickDraftController* quickDraft() const;
    // The real controller and its windows, when this delegate built it.
    DictationController* dictation() const { return m_dictation; }
    ShellWindows* dictationWindows() const { return m_dictationWindows.get(); }
    // Null before launch finished.
    VoiceMessageWiring* voiceMessages() const;
    // The Ask bar and its panel; null before launch finished.
    AskWiring* askWiring() const { return m_ask.get(); }

private slots:
    // The application's own links, opened from inside it: handled here, never handed to the
    // desktop, which may not know this executable.
    void openOwnLink(const QUrl& url);
    // The settings window's Privacy action, for the controller there is now.
    void deleteAllHistory();

private:
    QCoro::Task<> handOnLaunchFiles(QStringList files);
    // After the launch's busy seconds: the floating panels made hidden and drawn once off
    // screen, so that a first show costs what a later one does.
    QCoro::Task<> preparePanelsLater();
    void importOpenedFiles(const QStringList& files, bool launching);
    std::unique_ptr<DictationControlling> makeDictation();
    // Each wiring's requests go to the controller and the windows that hold them now.
    void follow(ShellWiring& wiring);
    void openMain(MainSection section);
    void showNotice(const QString& text, std::optional<PillAction> action, double seconds);
    // The pages of the main window, each from its subsystem's wiring.
    void addPages();
    // A cited item of the user's own: only a stored one opens, on its page.
    void openAskSource(LocalAsk::Kind kind, const QString& id);
    void updateWindowEscape();

    Options m_options;
    Clock& m_clock;
    std::unique_ptr<AppServices> m_services;
    // The Ask panel's, the quick draft's and the voice-message panel's views load in it; it
    // outlives them all.
    std::unique_ptr<PanelEngine> m_panelEngine;
    HeapAtRest m_heapAtRest;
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
    std::unique_ptr<WritingToolsWiring> m_writingTools;
    std::unique_ptr<AskWiring> m_ask;
    // The voice agent, when this delegate built the dictation controller.
    std::shared_ptr<AgentController> m_agent;
    std::unique_ptr<UrlCommandsWiring> m_urlCommands;
    std::unique_ptr<UpdatesWiring> m_updates;
    QStringList m_pendingLaunchURLs;
    ShortcutOptions m_shortcutOptions;
    QStringList m_pendingFiles;
    bool m_userLaunch = true;
    std::unique_ptr<TrayWiring> m_tray;
    // Before the controller whose signals it follows.
    std::unique_ptr<ShellWindows> m_dictationWindows;
    QPointer<LastPaste> m_lastPaste;
    std::unique_ptr<LibraryWiring> m_library;
    // Outlives the Meetings page, which plays and deletes audio through it.
    std::unique_ptr<TranscribeWiring> m_transcribe;
    std::unique_ptr<MeetingsWiring> m_meetingsWiring;
};

} // namespace lumavert
