#include "app/shell/AppDelegate.h"

#include "app/ask/AgentController.h"
#include "app/ask/AgentServices.h"
#include "app/ask/AskController.h"
#include "app/ask/AskServices.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/LandingMemory.h"
#include "app/dictation/LastPaste.h"
#include "app/dictation/VoiceEntries.h"
#include "app/library/DraftsModel.h"
#include "app/library/QuickDraftController.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingDetector.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/news/MeetingCardShowing.h"
#include "app/news/MeetingNewsServices.h"
#include "app/pill/PillHUDController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppIcon.h"
#include "app/shell/AppServices.h"
#include "app/shell/AskWiring.h"
#include "app/shell/DictationControllerStandIn.h"
#include "app/shell/LibraryWiring.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/MeetingsWiring.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/TranscribeWiring.h"
#include "app/shell/TrayWiring.h"
#include "app/shell/UpdateCardController.h"
#include "app/shell/UpdatesWiring.h"
#include "app/shell/UrlCommandsWiring.h"
#include "app/shell/VoiceMessageWiring.h"
#include "app/shell/WritingToolsWiring.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/VoiceMessagePanelController.h"
#include "app/ui/PanelEngine.h"
#include "app/ui/StartupTrace.h"
#include "app/ui/Typography.h"
#include "app/updates/Updater.h"
#include "app/writing/WritingToolsController.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/LegacyIdentityMigration.h"
#include "core/foundation/ReleaseInfo.h"
#include "core/foundation/SettingsMigrations.h"
#include "core/foundation/SnippetStore.h"
#include "platform/LoginItem.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/UserDefaults.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace lumavert {
namespace {

const QString ownScheme = QStringLiteral("lumavertmac");

// A URL of some scheme other than file; plain paths and file URLs are files.
std::optional<QString> asUrlCommand(const QString& argument)
{
    const QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().size() < 2 || url.scheme() == u"file")
        return std::nullopt;
    return argument;
}

QString asFile(const QString& argument)
{
    const QUrl url(argument);
    return url.scheme() == u"file" ? url.toLocalFile() : argument;
}

// The shell's answers to the dictation controller.
class ShellDictationNeighbours final : public DictationNeighbours
{
public:
    explicit ShellDictationNeighbours(AppDelegate& shell)
        : m_shell(shell)
    {
    }
    bool onboardingAtTalkKey() override
    {
        auto* windows = m_shell.dictationWindows();
        return windows && windows->onboardingAtTalkKey();
    }
    bool writingToolsTakeTalkKey() override
    {
        auto* tools = m_shell.writingTools();
        return tools && tools->beginVoiceInstruction();
    }
    bool meetingRecording() override
    {
        const MeetingController* meetings = m_shell.meetings();
        return meetings && meetings->recording();
    }
    bool callInProgress() override
    {
        const MeetingDetector* detector = m_shell.callDetector();
        return detector && detector->callActive();
    }
    QCoro::Task<FormUndo> undoFormFill() override
    {
        AgentController* agent = m_shell.agent();
        if (!agent)
            co_return FormUndo { 0, 0, true };
        auto undoing = agent->undoFormFill();
        const AgentFormFilling::Undo undo = co_await undoing;
        co_return FormUndo { undo.cleared, undo.filled, undo.notFront };
    }

private:
    AppDelegate& m_shell;
};

} // namespace

AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
    , m_services(std::make_unique<AppServices>())
    , m_panelEngine(std::make_unique<PanelEngine>())
{
    connect(&m_shortcutOptions, &ShortcutOptions::handsFreeToggled, this,
        [this] { m_urlCommands->commands().toggleHandsFree(); });
    connect(
        &m_shortcutOptions, &ShortcutOptions::shortcutRequested, this, [this](const QString& name) {
            if (m_shortcuts)
                m_shortcuts->handle(name);
        });
}

AppDelegate::AppDelegate()
    : AppDelegate(Options {})
{
}

AppDelegate::~AppDelegate()
{
    if (m_library)
        m_library->endQuickDraft();
    QDesktopServices::unsetUrlHandler(ownScheme);
}

WritingToolsController* AppDelegate::writingTools() const
{
    return m_writingTools ? &m_writingTools->controller() : nullptr;
}

AskController* AppDelegate::ask() const
{
    return m_ask ? &m_ask->ask() : nullptr;
}

ReferenceHighlight* AppDelegate::referenceHighlight() const
{
    return m_ask ? &m_ask->referenceHighlight() : nullptr;
}

UpdateCardController* AppDelegate::updateCard() const
{
    return m_updates ? m_updates->updateCard() : nullptr;
}

StatusItemController* AppDelegate::statusItem() const
{
    return m_tray ? &m_tray->statusItem() : nullptr;
}

DraftsModel* AppDelegate::drafts() const
{
    return m_library ? m_library->drafts() : nullptr;
}

QuickDraftController* AppDelegate::quickDraft() const
{
    return m_library ? m_library->quickDraft() : nullptr;
}

VoiceMessageWiring* AppDelegate::voiceMessages() const
{
    return m_transcribe ? m_transcribe->voiceMessages() : nullptr;
}

MeetingController* AppDelegate::meetings() const
{
    return m_dictation ? m_services->meetingController() : nullptr;
}

MeetingDetector* AppDelegate::callDetector() const
{
    return m_dictation ? m_services->meetingDetector() : nullptr;
}

bool AppDelegate::applicationWillFinishLaunching(const QStringList& arguments)
{
    if (m_options.claimInstance) {
        if (m_options.claimInstance(arguments) == SingleInstance::Role::secondary)
            return false;
    } else {
        m_instance = std::make_unique<SingleInstance>();
        if (m_instance->claim(arguments) == SingleInstance::Role::secondary)
            return false;
        StartupTrace::mark("instance claimed");
        connect(m_instance.get(), &SingleInstance::argumentsReceived, this,
            &AppDelegate::handleSecondLaunch);
    }
    ReleaseInfo::installInfoDictionary(QVariantMap {
        { QStringLiteral("CFBundleShortVersionString"), QStringLiteral(LUMAVERT_VERSION) },
        { QStringLiteral("CFBundleVersion"), QStringLiteral(LUMAVERT_BUILD_NUMBER) } });
    if (m_options.installBackends)
        m_options.installBackends();
    else
        AppServices::installBackends();
    StartupTrace::mark("backends");
    // Older identities' data and older forms of the settings, before anything reads them.
    LegacyMigration::run();
    FormattingSettingsMigration::runAll(*UserDefaults::standard());

    QStringList given = arguments;
    // Started at login: stay in the background.
    if (given.removeAll(QString::fromLatin1(LoginItem::launchArgument)) > 0)
        m_userLaunch = false;
    handleArguments(given);
    return true;
}

void AppDelegate::handleSecondLaunch(const QStringList& arguments)
{
    // Launching the application again with nothing to open brings its window up: without a tray
    // host that is the only way back to it.
    const bool nothingToOpen
        = std::all_of(arguments.begin(), arguments.end(), [](const QString& argument) {
              return (argument.isEmpty() || argument.startsWith(u'-'))
                  && !ShortcutOptions::isOption(argument);
          });
    const bool atLogin = arguments.contains(QString::fromLatin1(LoginItem::launchArgument));
    if (nothingToOpen && !atLogin && !isLaunching() && m_dictationController)
        m_dictationController->openMain(MainSection::dictation);
    else
        handleArguments(arguments);
}

void AppDelegate::handleArguments(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        if (m_shortcutOptions.take(argument, isLaunching()))
            continue;
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        if (const auto url = asUrlCommand(argument))
            handleGetURL(*url);
        else
            files << asFile(argument);
    }
    openFiles(files);
}

void AppDelegate::handleGetURL(const QString& url)
{
    if (!UrlCommand::parse(url))
        return;
    if (isLaunching()) {
        m_pendingLaunchURLs << url;
        return;
    }
    m_urlCommands->commands().parseURLCommand(url);
}

void AppDelegate::openOwnLink(const QUrl& url)
{
    handleGetURL(url.toString());
}

void AppDelegate::openFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    if (isLaunching()) {
        m_pendingFiles << files;
        return;
    }
    importOpenedFiles(files, false);
}

void AppDelegate::importOpenedFiles(const QStringList& files, bool launching)
{
    if (m_options.openedFiles)
        m_options.openedFiles->open(files, launching);
    else
        m_meetingsWiring->importFiles(files);
}

QCoro::Task<> AppDelegate::handOnLaunchFiles(QStringList files)
{
    QPointer<AppDelegate> self(this);
    co_await m_clock.sleep(launchFilesDelay);
    if (self)
        self->importOpenedFiles(files, true);
}

void AppDelegate::follow(ShellWiring& wiring)
{
    connect(&wiring, &ShellWiring::mainRequested, this, &AppDelegate::openMain);
    connect(&wiring, &ShellWiring::noticeRequested, this, &AppDelegate::showNotice);
    connect(&wiring, &ShellWiring::settingsRequested, this, &AppDelegate::openSettings);
    connect(&wiring, &ShellWiring::linkRequested, this, &AppDelegate::openOwnLink);
}

void AppDelegate::openMain(MainSection section)
{
    if (m_dictationController)
        m_dictationController->openMain(section);
}

void AppDelegate::showNotice(const QString& text, std::optional<PillAction> action, double seconds)
{
    if (m_dictationController)
        m_dictationController->showNotice(text, action, seconds);
}

void AppDelegate::applicationDidFinishLaunching()
{
    AboutMeMigration::run(
        *UserDefaults::standard(), [](const QString& trigger, const QString& value) {
            return !SnippetStore::save(trigger, value).has_value();
        });
    // A development build never stays a login item.
    if (AppIdentity::isDevBuild()) {
        auto loginItem = LoginItem::current();
        if (loginItem->status() == LoginItem::Status::enabled)
            (void)loginItem->unregisterItem();
    }

    // First, so that the icon is in the panel while the rest is made; its menu fills in as the
    // features it offers are wired.
    if (m_options.showStatusItem) {
        m_tray = std::make_unique<TrayWiring>(
            TrayWiring::Parts { &m_clock, &m_dictationController, m_options.startUpdater });
        follow(*m_tray);
    }

    // After the status item, whose menu would wait for it; beside the services, before the first
    // view's text needs it.
    Typography::readFamiliesAhead();

    // The windows' icon, after the status item: finding it searches every icon folder. A
    // person's launch draws the main window first; the window takes the icon when it comes.
    const bool mainWindowFirst = m_userLaunch && m_pendingLaunchURLs.isEmpty()
        && m_pendingFiles.isEmpty() && !m_shortcutOptions.waiting();
    if (!mainWindowFirst)
        AppIcon::install(AppIdentity::isDevBuild());

    // Files written by older builds, or before the folders were private, become the user's alone.
    (void)runInPool([root = AppIdentity::dataRoot()] {
        if (QFileInfo::exists(root))
            FileLayout::tightenPermissions(root);
    });

    // Before the controller: the inserter tries the draft editors first.
    m_library = std::make_unique<LibraryWiring>(*m_services, m_clock);
    m_transcribe = std::make_unique<TranscribeWiring>(*m_services, m_clock);
    m_meetingsWiring = std::make_unique<MeetingsWiring>(*m_services, m_clock, *m_transcribe);
    StartupTrace::mark("library, transcribe and meetings wiring");
    follow(*m_library);
    follow(*m_transcribe);
    follow(*m_meetingsWiring);
    connect(m_meetingsWiring.get(), &MeetingsWiring::tourRunningChanged, this,
        &AppDelegate::updateWindowEscape);
    auto controller = makeDictation();
    m_urlCommands = std::make_unique<UrlCommandsWiring>(UrlCommandsWiring::Parts {
        &m_clock, &m_dictationController, m_library.get(), m_transcribe.get() });
    follow(*m_urlCommands);
    QDesktopServices::setUrlHandler(ownScheme, this, "openOwnLink");
    StartupTrace::mark("dictation");

    if (m_tray) {
        if (m_dictation)
            m_tray->wireDictation(*m_dictation, QPointer(meetings()));
        m_meetingsWiring->wireTray(m_tray->statusItem());
    }

    StartupTrace::mark("status item");
    controller->start(mainWindowFirst);
    m_dictationController = std::move(controller);
    if (m_dictation)
        connect(m_dictation, &DictationController::otherPillActionRequested, this,
            [this](PillAction action) {
                if (action == PillAction::openTranscribe)
                    m_transcribe->navigator().open(m_dictation->lastTranscribed());
            });

    m_writingTools = std::make_unique<WritingToolsWiring>(
        WritingToolsWiring::Parts { m_services->keys(), m_library->drafts(), m_dictation,
            m_voiceEntries, m_landings, m_shortcuts, m_library->draftEditors(), statusItem() });
    follow(*m_writingTools);
    StartupTrace::mark("dictation started, writing tools");

    AskWiring::Parts ask;
    ask.clock = &m_clock;
    ask.services = m_services.get();
    ask.dictation = m_dictation;
    ask.previous = m_library->previousApp();
    ask.drafts = m_library->drafts();
    ask.statusItem = statusItem();
    ask.shortcuts = m_shortcuts;
    ask.urlCommands = &m_urlCommands->commands();
    ask.agent = m_agent.get();
    ask.panelEngine = m_panelEngine.get();
    m_ask = std::make_unique<AskWiring>(std::move(ask));
    follow(*m_ask);
    connect(&m_ask->ask(), &AskController::sourceRequested, this, &AppDelegate::openAskSource);
    connect(
        &m_ask->ask(), &AskController::escapeClaimChanged, this, &AppDelegate::updateWindowEscape);

    m_transcribe->wireVoiceMessages({ m_dictation, m_voiceEntries, m_library->previousApp(),
        &m_ask->panel(), &m_writingTools->controller() });
    if (VoiceMessageWiring* voice = voiceMessages()) {
        voice->panel().useEngine(m_panelEngine.get());
        connect(&voice->panel(), &VoiceMessagePanelController::escapeClaimChanged, this,
            &AppDelegate::updateWindowEscape);
        if (m_dictation)
            connect(m_dictation, &DictationController::windowEscapePressed, &voice->panel(),
                &VoiceMessagePanelController::escapePressed);
    }
    StartupTrace::mark("ask");
    m_library->wireQuickDraft(m_lastPaste, m_shortcuts, statusItem(), m_panelEngine.get());
    addPages();
    m_library->wireDictionary(m_dictationWindows.get());
    m_library->wireSnippets(m_dictationWindows.get());
    m_library->wireInsights(meetings(), m_dictationWindows.get());
    if (m_dictationWindows)
        m_dictationWindows->finishLaunching();
    if (mainWindowFirst) {
        const MainWindowController* main
            = m_dictationWindows ? m_dictationWindows->mainWindow() : nullptr;
        if (main && main->window())
            connect(
                m_dictationWindows.get(), &ShellWindows::mainWindowDrawn, this,
                [] { AppIcon::install(AppIdentity::isDevBuild()); }, Qt::SingleShotConnection);
        else
            AppIcon::install(AppIdentity::isDevBuild());
    }

    StartupTrace::mark("pages");
    if (m_options.startUpdater) {
        m_updates = std::make_unique<UpdatesWiring>(m_clock, [this] { return activity(); });
        follow(*m_updates);
        Updater::shared().start();
    }

    for (const QString& url : std::exchange(m_pendingLaunchURLs, {}))
        m_urlCommands->commands().parseURLCommand(url);
    m_shortcutOptions.launched();
    if (!m_pendingFiles.isEmpty())
        handOnLaunchFiles(std::exchange(m_pendingFiles, {}));
    m_heapAtRest.watchWindows();
    preparePanelsLater();

    qCInfo(
        Log::session, "Lumavert launched (build %s)", qUtf8Printable(ReleaseInfo::current().build));
}

QCoro::Task<> AppDelegate::preparePanelsLater()
{
    using namespace std::chrono_literals;
    const QPointer<AppDelegate> self(this);
    // Past the first seconds after a launch, which should cost next to nothing; one panel a
    // turn, so that none holds a key press long.
    co_await m_clock.sleep(6s);
    if (!self)
        co_return;
    if (QuickDraftController* panel = quickDraft())
        panel->prepare();
    co_await m_clock.sleep(250ms);
    if (!self)
        co_return;
    if (VoiceMessageWiring* voice = voiceMessages())
        voice->panel().prepare();
    co_await m_clock.sleep(250ms);
    if (!self)
        co_return;
    if (m_ask)
        m_ask->preparePanel();
    qCInfo(Log::session, "start-up: the floating panels are made");
    // The launch's passing work is done; what it freed goes back.
    m_heapAtRest.releaseSoon();
}

std::unique_ptr<DictationControlling> AppDelegate::makeDictation()
{
    if (m_options.makeDictationController)
        return m_options.makeDictationController();
    if (!m_options.buildDictation && !m_options.dictationOptions)
        return std::make_unique<DictationControllerStandIn>();
    auto options = std::move(m_options.dictationOptions).value_or(DictationController::Options {});
    if (!options.services.agent) {
        m_agent = std::make_shared<AgentController>(
            AgentServices::installed(AskServices::storedAccount()));
        options.services.agent = m_agent;
    }
    StartupTrace::mark("agent");
    // Before the dictation controller, whose pill news reads the meeting services.
    m_services->meetings(m_clock);
    StartupTrace::mark("meetings");
    auto controller
        = std::make_unique<DictationController>(m_services->dictation(std::move(options)));
    m_dictation = controller.get();
    // First of the dictation's listeners: the pill answers the key-down before the rest starts.
    if (PillHUDController* hud = m_dictation->pillHUD())
        hud->followDictation(m_dictation->coordinator());
    StartupTrace::mark("dictation controller");
    if (m_agent)
        AskWiring::wireAgent(*m_agent, *m_dictation, *m_services, m_clock);
    m_services->warmWhenReady(*m_dictation);
    m_services->keepHistory(*m_dictation);
    m_services->tellNews(*m_dictation);
    m_services->surroundAudio(*m_dictation);
    m_landings = &m_services->keepLandings(*m_dictation);
    m_lastPaste = &m_services->pasteAgain(*m_dictation);
    m_services->tellSettingChanges(*m_dictation);
    m_dictationWindows = std::make_unique<ShellWindows>(*m_dictation, m_clock);
    const auto settingsAt = [this](const std::optional<QString>& anchor) { openSettings(anchor); };
    connect(m_dictation, &DictationController::settingsRequested, this, settingsAt);
    connect(m_dictation, &DictationController::systemSettingsRequested, this,
        [](SystemSettingsPane::Pane pane) { SystemSettingsPane::open(pane); });
    connect(m_dictationWindows.get(), &ShellWindows::settingsRequested, this, settingsAt);
    m_neighbours = std::make_unique<ShellDictationNeighbours>(*this);
    controller->setNeighbours(m_neighbours.get());
    m_meetingsWiring->wireDictation(*m_dictation);
    m_shortcuts = &m_services->bindShortcuts(*m_dictation);
    m_meetingsWiring->wireShortcuts(*m_shortcuts);
    m_voiceEntries = &m_services->voiceEntries(*m_dictation);
    return controller;
}

void AppDelegate::addPages()
{
    if (!m_dictationWindows)
        return;
    QVariantMap pages;
    m_library->addPages(pages);
    const QPointer<AskController> ask(this->ask());
    m_meetingsWiring->addPage(pages, ask, m_dictation);
    m_transcribe->addPage(pages,
        { m_meetingsWiring->import(), m_meetingsWiring->pageActions(),
            m_meetingsWiring->askThreads(), ask });
    m_dictationWindows->setPages(pages);
}

void AppDelegate::openAskSource(LocalAsk::Kind kind, const QString& id)
{
    // The id comes from a model's answer: it is never logged.
    if (kind == LocalAsk::Kind::dictation && m_library->showHistoryItem(id)) {
        openMain(MainSection::dictation);
        return;
    }
    if (kind == LocalAsk::Kind::transcription) {
        m_transcribe->navigator().openText(id);
        return;
    }
    if (kind != LocalAsk::Kind::draft) {
        qCInfo(Log::session, "Ask source of kind %s: no page opens it yet",
            qUtf8Printable(LocalAsk::rawValue(kind)));
        return;
    }
    if (!m_library->holdsDraft(id)) {
        qCInfo(Log::session, "Ask source: no stored draft has that id");
        return;
    }
    openMain(MainSection::drafts);
    MainWindowController* main = m_dictationWindows ? m_dictationWindows->mainWindow() : nullptr;
    m_library->showStoredDraft(id, main ? main->window() : nullptr);
}

void AppDelegate::updateWindowEscape()
{
    if (!m_dictation)
        return;
    const bool asked = m_ask && m_ask->ask().escapeClaimed();
    VoiceMessageWiring* voice = voiceMessages();
    const bool voicePanel = voice && voice->panel().claimsEscape();
    m_dictation->setWindowWantsEscape(m_meetingsWiring->tourRunning() || asked || voicePanel);
}

UpdatePrompt::Activity AppDelegate::activity() const
{
    UpdatePrompt::Activity activity
        = m_dictationController ? m_dictationController->activity() : UpdatePrompt::Activity {};
    if (m_writingTools && m_writingTools->controller().isVisible())
        activity.panelOpen = true;
    // No update card while a meeting card is up.
    if (MeetingNewsServices::current().card->content())
        activity.panelOpen = true;
    return activity;
}

void AppDelegate::openSettings(const std::optional<QString>& anchor)
{
    // The window outlives the delegate; the connection goes with the delegate.
    connect(&SettingsWindowController::shared(),
        &SettingsWindowController::deleteAllHistoryRequested, this, &AppDelegate::deleteAllHistory,
        Qt::UniqueConnection);
    if (m_options.showSettings)
        m_options.showSettings(anchor);
    else
        SettingsWindowController::show(anchor);
}

void AppDelegate::deleteAllHistory()
{
    if (m_dictationController)
        m_dictationController->deleteAllHistory();
}

void AppDelegate::applicationShouldTerminate()
{
    qCInfo(Log::session) << "quitting: saving drafts and notes";
    if (DraftsModel* drafts = this->drafts())
        drafts->saveNow();
    // Notes typed in the last moment are written before anything else stops.
    if (MyNotesDocuments* notes = m_services ? m_services->myNotes() : nullptr) {
        if (!notes->flushAll())
            qCCritical(Log::session) << "quitting: meeting notes typed while the disk was full "
                                        "could not be saved";
    }
    qCInfo(Log::session) << "quitting: closing dictation and meeting";
    if (!m_dictationController)
        return;
    m_dictationController->finalizeForTermination();
    // Then the meeting, synchronously: its cut list written, its notes left for the next launch.
    if (MeetingController* meetings = this->meetings())
        meetings->stopOnQuit();
    if (!m_dictationController->isClosingRecording())
        return;
    // The tail and the file's close run on this thread's event loop, which has stopped by now.
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!m_dictationController->isClosingRecording()
            || waited.elapsed() >= recordingCloseLimit.count())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    if (m_dictationController->isClosingRecording())
        qCWarning(Log::session) << "quitting before the recording was closed";
}

} // namespace lumavert
