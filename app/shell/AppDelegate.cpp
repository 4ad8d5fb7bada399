#include "app/shell/AppDelegate.h"

#include "app/meetings/GuidedMeetingTour.h"
#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/MeetingAskSection.h"
#include "app/meetings/MeetingAskThreads.h"
#include "app/meetings/MeetingCards.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingDetector.h"
#include "app/meetings/MeetingIslandFeed.h"
#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/news/InsightsModel.h"
#include "app/news/MeetingCardShowing.h"
#include "app/news/MeetingNews.h"
#include "app/news/MeetingNewsServices.h"
#include "app/pill/RestingPill.h"
#include "app/pill/StatusItemController.h"
#include "app/settings/SettingsWindowController.h"

#include "app/ask/AgentActing.h"
#include "app/ask/AgentController.h"
#include "app/ask/AgentServices.h"
#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "app/ask/AskPanelModel.h"
#include "app/ask/AskPanelWindows.h"
#include "app/ask/AskServices.h"
#include "app/ask/ReferenceFinder.h"
#include "app/ask/ReferenceHighlight.h"
#include "app/ask/ReferenceMarks.h"

#include "app/context/AccessibilityWaker.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/DictationHistory.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/DraftAwareInserter.h"
#include "app/dictation/FocusedContext.h"
#include "app/dictation/KeyboardShortcuts.h"
#include "app/dictation/LandingMemory.h"
#include "app/dictation/LastPaste.h"
#include "app/dictation/LumavertPause.h"
#include "app/dictation/PreviousApp.h"
#include "app/dictation/VoiceEntries.h"
#include "app/library/DictationWeekPanelModel.h"
#include "app/library/DictionaryPageModel.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "app/library/HistoryPageModel.h"
#include "app/library/InsightsPageModel.h"
#include "app/library/QuickDraftController.h"
#include "app/library/ShareCardImage.h"
#include "app/library/SnippetsPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingImport.h"
#include "app/meetings/MeetingPageBridge.h"
#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/TourClips.h"
#include "app/meetings/TourWindows.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/shell/AppIcon.h"
#include "app/shell/AppServices.h"
#include "app/shell/DictationControllerStandIn.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/ThemeCrossfade.h"
#include "app/shell/UpdateCardController.h"
#include "app/shell/VoiceMessageWiring.h"
#include "app/shell/WeeklyReportWindowController.h"
#include "app/shell/WhatsNewWindowController.h"
#include "app/shell/WidgetFileDialogs.h"
#include "app/shell/WindowHost.h"
#include "app/transcribe/TranscribeImportFiles.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribeOffers.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/transcribe/TranscriptExportFiles.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/updates/Updater.h"
#include "app/writing/WritingToolsServices.h"
#include "app/writing/lens/LensEntry.h"
#include "app/writing/lens/TextShimmer.h"
#include "core/base/Log.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/LegacyIdentityMigration.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/ReleaseInfo.h"
#include "core/foundation/SettingsMigrations.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "core/history/DraftStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/RetryQueue.h"
#include "core/input/InsertionCoordinator.h"
#include "core/insights/ActivitySample.h"
#include "core/insights/DashboardStats.h"
#include "core/meetings/MeetingStore.h"
#include "platform/AccessibilityReader.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/AudioDevices.h"
#include "platform/AudioInput.h"
#include "platform/AudioOutputs.h"
#include "platform/CalendarSource.h"
#include "platform/ContactsSource.h"
#include "platform/CuePlayer.h"
#include "platform/DesktopAppearance.h"
#include "platform/GlobalShortcuts.h"
#include "platform/InstalledApplications.h"
#include "platform/LanguageIdentifier.h"
#include "platform/LoginItem.h"
#include "platform/MediaPlayer.h"
#include "platform/MediaSandbox.h"
#include "platform/Pasteboard.h"
#include "platform/PowerState.h"
#include "platform/ProcessAudio.h"
#include "platform/ScreenGrab.h"
#include "platform/SecretStore.h"
#include "platform/SpellChecker.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/TextRecognizer.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/linux/DBusFileManager.h"
#include "platform/linux/PortalFileDialogs.h"
#include "platform/linux/PulseAudioPlayer.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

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

StatusItemController::VisualState statusLook(DictationPill::StatusItem item)
{
    switch (item) {
    case DictationPill::StatusItem::recording:
        return StatusItemController::VisualState::listening;
    case DictationPill::StatusItem::working:
        return StatusItemController::VisualState::processing;
    case DictationPill::StatusItem::attention:
        return StatusItemController::VisualState::attention;
    case DictationPill::StatusItem::idle:
        break;
    }
    return StatusItemController::VisualState::idle;
}

} // namespace

AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
    , m_services(std::make_unique<AppServices>())
{
}

AppDelegate::AppDelegate()
    : AppDelegate(Options {})
{
}

AppDelegate::~AppDelegate()
{
    // The panel's view binds to the model: it goes first.
    m_quickDraft.reset();
    QDesktopServices::unsetUrlHandler(ownScheme);
    if (m_updateCard)
        Updater::shared().setActivitySource(nullptr);
    SettingsWindowController::onDeleteAllHistory = [] {};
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
    const bool nothingToOpen = std::all_of(arguments.begin(), arguments.end(),
        [](const QString& argument) { return argument.isEmpty() || argument.startsWith(u'-'); });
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
    m_urlCommands->parseURLCommand(url);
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
    if (m_options.openedFiles) {
        m_options.openedFiles->open(files, launching);
        return;
    }
    if (MeetingImport* import = meetingImport()) {
        // The reply target is taken now: the import reads the files first, and the user may
        // have moved on by the time their voice messages are shown.
        const QString replyKey = m_voiceMessages ? m_voiceMessages->keepReplyTarget() : QString();
        import->open(
            files, replyKey.isEmpty() ? std::nullopt : std::optional(replyKey), false, false);
    } else
        qCInfo(Log::session).noquote()
            << "import: no meeting controller for" << files.size() << "files";
}

MeetingImport* AppDelegate::meetingImport()
{
    if (m_meetingImport)
        return m_meetingImport.get();
    MeetingController* controller = meetings();
    if (!controller)
        return nullptr;
    MeetingImport::Services services;
    services.clock = &m_clock;
    services.dialogs = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    services.queue = m_services->importQueue();
    services.store = controller->store();
    services.probe = AudioImportController::sandboxProbe();
    services.sandbox = MediaSandbox::current();
    m_meetingImport = std::make_unique<MeetingImport>(std::move(services));
    MeetingImport* import = m_meetingImport.get();
    connect(import, &MeetingImport::messageShown, this, [this](const QString& text) {
        if (m_dictationController)
            m_dictationController->showNotice(text, std::nullopt, MeetingImport::messageSeconds);
    });
    connect(
        import, &MeetingImport::meetingsImported, controller, &MeetingController::reloadMeetings);
    const auto show = [this, controller](std::optional<QUuid> meeting) {
        if (meeting)
            controller->setPendingOpen(*meeting);
        if (m_dictationController)
            m_dictationController->openMain(MainSection::meetings);
    };
    connect(import, &MeetingImport::meetingOpenRequested, this,
        [show](const QUuid& meeting) { show(meeting); });
    // Transcribed files open on the Transcribe page: the one item made, or the list.
    connect(import, &MeetingImport::transcribeRequested, this,
        [this](const QString& item) { transcribeNavigator().openText(item); });
    // The chat to answer is the application the user came from, not the one the import names.
    connect(import, &MeetingImport::voiceMessagesRequested, this,
        [this](const QList<QUuid>& meetings, const QString& replyKey) {
            if (m_voiceMessages)
                m_voiceMessages->show(meetings, replyKey);
            else
                transcribeNavigator().open(
                    meetings.size() == 1 ? std::optional(meetings.front()) : std::nullopt);
        });
    return import;
}

void AppDelegate::applicationDidFinishLaunching()
{
    AboutMeMigration::run(
        *UserDefaults::standard(), [](const QString& trigger, const QString& value) {
            return !SnippetStore::save(trigger, value).has_value();
        });
    AppIcon::install(AppIdentity::isDevBuild());

    // A development build never stays a login item.
    if (AppIdentity::isDevBuild()) {
        auto loginItem = LoginItem::current();
        if (loginItem->status() == LoginItem::Status::enabled)
            (void)loginItem->unregisterItem();
    }

    // Files written by older builds, or before the folders were private, become the user's alone.
    (void)QtConcurrent::run([root = AppIdentity::dataRoot()] {
        if (QFileInfo::exists(root))
            FileLayout::tightenPermissions(root);
    });

    makeDrafts();
    auto controller = makeDictation();

    UrlCommands::Services services;
    services.controllerExists = [this] { return m_dictationController != nullptr; };
    services.openMain = [this](MainSection section) { m_dictationController->openMain(section); };
    services.openSettings = [this](const std::optional<QString>& anchor) { openSettings(anchor); };
    services.openTranscribe = [this] { transcribeNavigator().open(std::nullopt); };
    services.newDraft = [this] {
        m_dictationController->newDraft();
        if (m_quickDraft)
            m_quickDraft->show(std::nullopt, true, nullptr);
    };
    services.showOnboarding = [this] { m_dictationController->showOnboarding(); };
    services.startHandsFree
        = [this](SessionPurpose purpose) { m_dictationController->startHandsFree(purpose); };
    services.handleIntent = [this](HotkeyIntent intent) { m_dictationController->handle(intent); };
    m_urlCommands = std::make_unique<UrlCommands>(services, UserDefaults::standard(), m_clock);
    QDesktopServices::setUrlHandler(ownScheme, this, "openOwnLink");
    // A link's request for hands-free dictation becomes an offer in the pill; its button is the
    // only way to accept it.
    connect(m_urlCommands.get(), &UrlCommands::handsFreeOfferRequested, this, [this] {
        if (m_dictationController)
            m_dictationController->showNotice(QString::fromUtf8(UrlCommands::handsFreeOfferText),
                PillAction::startHandsFree, double(UrlCommands::handsFreeOfferLife.count()) / 1000);
    });
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification,
        [this](const QVariant& object) {
            if (object.toString() == rawValue(PillAction::startHandsFree))
                m_urlCommands->acceptHandsFreeOffer();
        },
        this);

    if (m_options.showStatusItem)
        createStatusItem();

    controller->start(m_userLaunch && m_pendingLaunchURLs.isEmpty() && m_pendingFiles.isEmpty());
    m_dictationController = std::move(controller);
    if (m_dictation)
        connect(m_dictation, &DictationController::otherPillActionRequested, this,
            [this](PillAction action) {
                if (action == PillAction::openTranscribe)
                    transcribeNavigator().open(m_dictation->lastTranscribed());
            });
    auto writingServices = WritingToolsServices::installed(m_services->keys());
    // The drafts polish with the writing tools' one engine.
    if (m_drafts)
        m_drafts->setWritingBackend(writingServices.model.engine);
    m_writingTools = std::make_unique<WritingToolsController>(std::move(writingServices));
    m_writingTools->showNotice = [this](const QString& notice) {
        if (m_dictationController)
            m_dictationController->showNotice(notice, std::nullopt, 2.5);
    };
    LensEntry::install(*m_writingTools);
    m_writingTools->openSettings = [this] {
        if (m_dictationController)
            m_dictationController->openMain(MainSection::writingTools);
    };
    wireWritingTools();
    wireAsk();
    wireVoiceMessages();
    wireDrafts();
    wireDictionary();
    wireSnippets();
    wireInsights();

    if (m_options.startUpdater) {
        wireUpdates();
        Updater::shared().start();
    }

    for (const QString& url : std::exchange(m_pendingLaunchURLs, {}))
        m_urlCommands->parseURLCommand(url);
    if (!m_pendingFiles.isEmpty())
        handOnLaunchFiles(std::exchange(m_pendingFiles, {}));

    qCInfo(
        Log::session, "Lumavert launched (build %s)", qUtf8Printable(ReleaseInfo::current().build));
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
    // Before the dictation controller, whose pill news reads the meeting services.
    m_services->meetings(m_clock);
    auto controller
        = std::make_unique<DictationController>(m_services->dictation(std::move(options)));
    m_dictation = controller.get();
    makeFormFiller();
    wireAgent();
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
    // Meeting prompts and call suggestions show in the controller's pill.
    m_meetingNews = std::make_unique<MeetingNews>(
        m_dictation->newsHost(), MeetingNewsServices::current(), m_clock);
    m_meetingNews->wireMeetings();
    m_neighbours = std::make_unique<ShellDictationNeighbours>(*this);
    controller->setNeighbours(m_neighbours.get());
    wireMeetings();
    wireNotepad();
    // The status item and the writing tools are made after the controller, so each reaction
    // looks them up when it runs.
    const auto toggleWritingTools = [this] {
        if (m_writingTools)
            m_writingTools->toggle();
    };
    connect(m_dictation, &DictationController::writingToolsGesture, this, toggleWritingTools);
    connect(
        m_dictation, &DictationController::writingToolsToggleRequested, this, toggleWritingTools);
    m_shortcuts = &m_services->bindShortcuts(*m_dictation);
    connect(m_shortcuts, &DictationShortcuts::transcribeFilePanelRequested, this, [this] {
        if (MeetingImport* import = meetingImport())
            import->showOpenPanel(false, false, false);
    });
    if (MeetingController* meetings = this->meetings())
        connect(m_shortcuts, &DictationShortcuts::meetingNotesRequested, meetings,
            [meetings](bool start) { start ? meetings->start() : meetings->stop(); });
    connect(m_shortcuts, &DictationShortcuts::writingToolsShortcutPressed, this,
        [this](const QString& name) {
            if (!m_writingTools)
                return;
            if (name == QLatin1String("readScreenText"))
                m_writingTools->readScreenText();
            else if (m_draftEditors && m_draftEditors->hasActiveEditor())
                // A draft editor takes typing: its own polish bar answers the shortcut.
                NotificationCenter::defaultCenter().post(QuickDraftController::focusPolish);
            else
                m_writingTools->toggle();
        });
    m_voiceEntries = &m_services->voiceEntries(*m_dictation);
    connect(m_voiceEntries, &VoiceEntries::voiceInstructionHeard, this,
        [this](const QString& transcript) {
            if (m_writingTools)
                m_writingTools->finishVoiceInstruction(transcript);
        });
    connect(m_dictation, &DictationController::statusItemChanged, this,
        [this](DictationPill::StatusItem item) {
            if (m_statusItem)
                m_statusItem->setState(statusLook(item));
        });
    connect(m_dictation, &DictationController::statusChanged, this, [this](const QString& line) {
        if (m_statusItem)
            m_statusItem->setStatusLineText(line);
    });
    connect(m_dictation, &DictationController::levelChanged, this, [this](float level) {
        if (m_statusItem)
            m_statusItem->setLevel(level);
    });
    return controller;
}

void AppDelegate::makeFormFiller()
{
    InsertionCoordinator* insertion = m_services->insertionCoordinator();
    if (!m_agent || !insertion)
        return;
    FormFiller::Dependencies forms;
    forms.reader = AccessibilityReader::current();
    forms.workspace = Workspace::current();
    forms.keyEvents = m_services->keyEvents();
    forms.inserter = insertion;
    forms.paster = &insertion->paster();
    forms.waker = &AccessibilityWaker::shared();
    forms.clock = &m_clock;
    m_agent->setForms(std::make_shared<FormFillingAgent>(std::move(forms)));
}

void AppDelegate::wireAgent()
{
    if (!m_agent || !m_dictation)
        return;
    DictationCoordinator* coordinator = &m_dictation->coordinator();
    AgentController* agent = m_agent.get();
    connect(
        coordinator, &DictationCoordinator::agentStarted, agent, &AgentController::agentStarted);
    connect(coordinator, &DictationCoordinator::agentKeysUp, agent, &AgentController::agentKeysUp);
    connect(coordinator, &DictationCoordinator::agentWrote, agent, &AgentController::agentWrote);
    connect(coordinator, &DictationCoordinator::agentEnded, agent,
        &AgentController::discardScreenGrabs);
    connect(agent, &AgentController::labelChanged, coordinator,
        [coordinator](const std::optional<QString>& label) { coordinator->setAgentLabel(label); });
    const QPointer<DictationController> dictation(m_dictation);
    connect(agent, &AgentController::progressChanged, m_dictation,
        [dictation](const std::optional<double>& fraction) {
            if (dictation && dictation->options().pill)
                dictation->options().pill->setProgress(fraction);
        });
    connect(agent, &AgentController::formStopped, m_dictation, [dictation](const QString& text) {
        if (dictation)
            dictation->showNotice(text, std::nullopt, 10);
    });
    // The edit typed over the draft is undone from the draft's own place and text.
    connect(agent, &AgentController::draftSelected, m_dictation,
        [focused = std::weak_ptr(m_dictation->options().focusedContext)](
            const DraftSelection& draft) {
            if (const auto context = focused.lock())
                context->rememberSelection({ draft.element,
                    Accessibility::Range { int(draft.span.location), int(draft.span.length) },
                    draft.text });
        });
}

void AppDelegate::wireWritingTools()
{
    if (!m_dictation)
        return;
    m_writingTools->startVoiceInstruction
        = [voice = m_voiceEntries] { return voice && voice->startVoiceInstruction(); };
    m_writingTools->cancelVoiceInstruction = [voice = m_voiceEntries] {
        if (voice)
            voice->cancelVoiceInstruction();
    };
    // A landed result may be taken back from the pill like a dictation.
    m_writingTools->editUndo
        = [landings = m_landings]() { return landings ? &landings->editUndo() : nullptr; };
}

void AppDelegate::wireAsk()
{
    auto askServices = AskServices::installed(
        m_dictation ? m_dictation->historyStore() : nullptr, m_services->keys());
    askServices.previousApp = m_draftsPreviousApp.get();
    // The dictation's own road, so that an answer inserted after a dictation is spaced from it.
    if (auto insertion = m_services->sharedInsertionCoordinator())
        askServices.inserter = std::move(insertion);
    m_ask = std::make_unique<AskController>(std::move(askServices));
    connect(m_ask.get(), &AskController::noticeRequested, this, [this](const QString& notice) {
        if (m_dictationController)
            m_dictationController->showNotice(notice, std::nullopt, 2.5);
    });
    wireAskPanel();
    connect(m_ask.get(), &AskController::sourceRequested, this, &AppDelegate::openAskSource);
    if (m_drafts)
        connect(m_drafts.get(), &DraftsModel::askRequested, m_ask.get(),
            [ask = m_ask.get()] { ask->openMine({ LocalAsk::Kind::draft }); });
    if (m_statusItem) {
        QAction* askItem = m_statusItem->action(StatusItemController::Command::openAskAI);
        connect(askItem, &QAction::triggered, m_ask.get(), &AskController::startVoiceQuestion);
        askItem->setVisible(true);
    }
    if (!m_dictation)
        return;
    const QPointer<DictationController> dictation(m_dictation);
    connect(m_ask.get(), &AskController::voiceQuestionRequested, m_dictation, [dictation] {
        if (dictation)
            dictation->startHandsFree(SessionPurpose::ask);
    });
    connect(m_dictation, &DictationController::askVoiceQuestionRequested, m_ask.get(),
        &AskController::startVoiceQuestion);
    if (m_shortcuts)
        connect(m_shortcuts, &DictationShortcuts::askVoiceQuestionRequested, m_ask.get(),
            &AskController::startVoiceQuestion);
    connect(m_dictation, &DictationController::askQuestionHeard, m_ask.get(),
        &AskController::askFromVoice);
    connect(m_dictation, &DictationController::windowEscapePressed, m_ask.get(),
        &AskController::escapePressed);
    connect(
        m_ask.get(), &AskController::escapeClaimChanged, this, &AppDelegate::updateWindowEscape);
}

void AppDelegate::wireAskPanel()
{
    auto windows = std::make_unique<AskPanelWindows>();
    AskPanelWindows* maker = windows.get();
    m_askPanel = std::make_shared<AskPanelController>(
        std::move(windows), m_clock, DesktopAppearance::current());
    m_askPanel->setConversation(m_ask.get());
    m_ask->setPanel(m_askPanel.get());
    m_askPanelModel = std::make_unique<AskPanelModel>(*m_ask, *m_askPanel);
    maker->setModel(m_askPanelModel.get());
    maker->setController(m_askPanel.get());
    connect(m_askPanelModel.get(), &AskPanelModel::browserRequested, this,
        [](const QUrl& url) { QDesktopServices::openUrl(url); });
    // This application's own links pass the URL commands' gates like any other link.
    connect(
        m_askPanelModel.get(), &AskPanelModel::urlCommandRequested, this, [this](const QUrl& url) {
            if (m_urlCommands)
                m_urlCommands->parseURLCommand(url.toString());
        });
    // Dictation goes into the panel's field while the user types there.
    if (DraftAwareInserter* inserter = m_services->draftAwareInserter())
        inserter->addInAppField(m_askPanel);
    m_referenceHighlight = std::make_unique<ReferenceHighlight>(
        std::make_shared<ReferenceFinder>(), std::make_shared<ReferenceMarks>());
    connect(m_askPanel.get(), &AskPanelController::hiding, m_referenceHighlight.get(),
        &ReferenceHighlight::clear);
    if (m_agent) {
        m_agent->setAsk(m_ask.get(), m_askPanel, m_askPanel);
        m_agent->setReferenceHighlight(m_referenceHighlight.get());
        m_agent->setShimmer(&TextShimmer::shared());
    }
}

void AppDelegate::openAskSource(LocalAsk::Kind kind, const QString& id)
{
    // The id comes from a model's answer: it is never logged.
    if (kind == LocalAsk::Kind::dictation && m_historyPage) {
        DictationHistory* history = m_services->history();
        const auto query = history && history->store()
            ? HistoryTexts::jumpQuery(history->store()->visibleRecords(std::nullopt, 3000), id)
            : std::nullopt;
        if (query)
            m_historyPage->jumpTo(*query);
        if (m_dictationController)
            m_dictationController->openMain(MainSection::dictation);
        return;
    }
    if (kind == LocalAsk::Kind::transcription) {
        transcribeNavigator().openText(id);
        return;
    }
    if (kind != LocalAsk::Kind::draft) {
        qCInfo(Log::session, "Ask source of kind %s: no page opens it yet",
            qUtf8Printable(LocalAsk::rawValue(kind)));
        return;
    }
    if (!m_quickDraft || !m_drafts || !m_drafts->holds(QUuid::fromString(id))) {
        qCInfo(Log::session, "Ask source: no stored draft has that id");
        return;
    }
    if (m_dictationController)
        m_dictationController->openMain(MainSection::drafts);
    MainWindowController* main = m_dictationWindows ? m_dictationWindows->mainWindow() : nullptr;
    m_quickDraft->showStored(id, main ? main->window() : nullptr);
}

void AppDelegate::makeDrafts()
{
    m_draftEditors = std::make_unique<DraftEditorRegistry>();
    m_drafts = std::make_unique<DraftsModel>(std::make_shared<DraftStore>(), m_clock);
    m_drafts->setEditors(m_draftEditors.get());
    m_draftEditors->setSpelling(SpellChecker::current());
    m_services->setLocalTextTargets(m_draftEditors.get());
    // One tracker for the whole application, following the desktop from launch on.
    m_draftsPreviousApp = std::make_unique<PreviousApp>(Workspace::current());
    m_draftsPreviousApp->startWatching();
    m_services->setPreviousApp(m_draftsPreviousApp.get());
}

void AppDelegate::wireDrafts()
{
    QuickDraftController::Services services;
    services.model = m_drafts.get();
    services.editors = m_draftEditors.get();
    services.previousApp = m_draftsPreviousApp.get();
    services.workspace = Workspace::current();
    services.clock = &m_clock;
    // Chosen once: a later change of the talk key shows after a restart.
    // On a key cap, spelled as everywhere else: "Hold [Right Ctrl] and speak".
    services.talkKeyName = shortName(SettingsStore().hotkeyKey());
    services.shortcutText = KeyboardShortcuts::shared().display(DictationShortcuts::quickDraft);
    m_quickDraft = std::make_unique<QuickDraftController>(std::move(services));
    connect(&KeyboardShortcuts::shared(), &KeyboardShortcuts::changed, m_quickDraft.get(),
        [panel = m_quickDraft.get()](const QString& name) {
            if (name == DictationShortcuts::quickDraft)
                panel->setShortcutText(KeyboardShortcuts::shared().display(name));
        });
    connect(m_quickDraft.get(), &QuickDraftController::pasteRequested, this,
        [this](const QString& text) {
            if (m_lastPaste)
                m_lastPaste->pasteIntoPreviousApp(text);
        });
    connect(m_quickDraft.get(), &QuickDraftController::openDraftsRequested, this, [this] {
        if (m_dictationController)
            m_dictationController->openMain(MainSection::drafts);
    });
    if (m_shortcuts)
        connect(m_shortcuts, &DictationShortcuts::quickDraftToggleRequested, m_quickDraft.get(),
            &QuickDraftController::toggle);
    if (m_statusItem) {
        using Command = StatusItemController::Command;
        QAction* quick = m_statusItem->action(Command::quickDraft);
        quick->setVisible(true);
        connect(
            quick, &QAction::triggered, m_quickDraft.get(),
            [panel = m_quickDraft.get()] { panel->show(std::nullopt, false, nullptr); },
            Qt::QueuedConnection);
        QAction* fresh = m_statusItem->action(Command::newDraft);
        fresh->setVisible(true);
        connect(
            fresh, &QAction::triggered, m_quickDraft.get(),
            [panel = m_quickDraft.get()] { panel->show(std::nullopt, true, nullptr); },
            Qt::QueuedConnection);
    }
    if (m_dictationWindows) {
        const QVariantMap properties { { QStringLiteral("model"),
                                           QVariant::fromValue<QObject*>(m_drafts.get()) },
            { QStringLiteral("controller"), QVariant::fromValue<QObject*>(m_quickDraft.get()) } };
        const QVariantMap page { { QStringLiteral("source"),
                                     QString::fromLatin1(LibraryModule::draftsPageUrl) },
            { QStringLiteral("properties"), properties } };
        QVariantMap pages { { MainSections::rawValue(MainSection::drafts), page } };
        addHistoryPage(pages);
        addMeetingsPage(pages);
        addTranscribePage(pages);
        m_dictationWindows->setPages(pages);
    }
}

DictationWeekPanelModel* AppDelegate::weekPanel()
{
    if (m_weekPanel)
        return m_weekPanel.get();
    m_weekPanel = std::make_unique<DictationWeekPanelModel>();
    connect(m_weekPanel.get(), &DictationWeekPanelModel::allInsightsRequested, this, [this] {
        if (m_dictationController)
            m_dictationController->openMain(MainSection::insights);
    });
    connect(m_weekPanel.get(), &DictationWeekPanelModel::refreshRequested, this, [this] {
        DictationHistory* history = m_services ? m_services->history() : nullptr;
        std::shared_ptr<HistoryStore> store = history ? history->store() : nullptr;
        if (!store)
            return;
        const QDateTime now = m_clock.now();
        // The store blocks on its own queue; the page is not held up meanwhile.
        QtConcurrent::run([store, now] {
            return DashboardStats::make(ActivitySample::load(*store), now);
        }).then(m_weekPanel.get(), [panel = m_weekPanel.get(), now](const DashboardStats& stats) {
            panel->set(stats, now);
        });
    });
    return m_weekPanel.get();
}

void AppDelegate::wireDictionary()
{
    DictionaryPageModel::Services services { m_clock };
    services.dialogs = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    services.spelling = SpellChecker::current();
    services.calendar = CalendarSource::current();
    services.historyPath = QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("history.sqlite"));
    services.fullName = DictionaryPageModel::accountFullName();
    m_dictionary = std::make_unique<DictionaryPageModel>(std::move(services));

    if (!m_dictationWindows)
        return;
    const auto page = [](const char* source, QObject* model) {
        return QVariantMap { { QStringLiteral("source"), QString::fromLatin1(source) },
            { QStringLiteral("properties"),
                QVariantMap { { QStringLiteral("model"), QVariant::fromValue(model) } } } };
    };
    m_dictationWindows->setPage(MainSections::rawValue(MainSection::dictionary),
        page(LibraryModule::dictionaryPageUrl, m_dictionary.get()));
    m_dictationWindows->setPage(
        QStringLiteral("dictationWeekPanel"), page(LibraryModule::weekPanelUrl, weekPanel()));
}

void AppDelegate::wireSnippets()
{
    m_snippets = std::make_unique<SnippetsPageModel>(ContactsSource::current());
    if (!m_dictationWindows)
        return;
    const QVariantMap properties { { QStringLiteral("model"),
        QVariant::fromValue<QObject*>(m_snippets.get()) } };
    m_dictationWindows->setPage(MainSections::rawValue(MainSection::snippets),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(LibraryModule::snippetsPageUrl) },
            { QStringLiteral("properties"), properties } });
}

void AppDelegate::addHistoryPage(QVariantMap& pages)
{
    DictationHistory* history = m_services->history();
    if (!history || !history->store())
        return;
    HistoryPageModel::Services services;
    services.source = makeStoreHistorySource(history->store());
    services.clock = &m_clock;
    m_historyPage = std::make_unique<HistoryPageModel>(std::move(services));
    HistoryPageModel* model = m_historyPage.get();
    NotificationCenter::defaultCenter().observe(
        HistoryStore::historyChangedName,
        [model](const QVariant&) {
            QMetaObject::invokeMethod(
                model, &HistoryPageModel::historyChanged, Qt::QueuedConnection);
        },
        model);
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [model](const QVariant& key) {
            if (key.typeId() == QMetaType::QString)
                model->settingChanged(key.toString());
        },
        model);
    const auto pasteTarget = [model, previous = m_draftsPreviousApp.get()] {
        const auto app = previous ? previous->app() : std::nullopt;
        model->setPasteTarget(app ? std::optional<QString>(app->localizedName) : std::nullopt);
    };
    pasteTarget();
    if (m_draftsPreviousApp)
        connect(m_draftsPreviousApp.get(), &PreviousApp::appChanged, model, pasteTarget);
    connect(model, &HistoryPageModel::retryRequested, this, [this, model](const QString& id) {
        DictationHistory* kept = m_services->history();
        const auto record = model->record(id);
        if (kept && kept->retryQueue() && record)
            kept->retryQueue()->retry(*record);
    });
    connect(model, &HistoryPageModel::pasteRequested, this, [this](const QString& text) {
        if (m_lastPaste)
            m_lastPaste->pasteIntoPreviousApp(text);
    });
    connect(model, &HistoryPageModel::copyRequested, this, [](const QString& text) {
        const auto board = Pasteboard::current();
        board->clearContents();
        board->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
    });
    connect(model, &HistoryPageModel::privacySettingsRequested, this,
        [this] { openOwnLink(QUrl(QStringLiteral("lumavertmac://settings/privacy"))); });
    const QVariantMap properties { { QStringLiteral("model"),
                                       QVariant::fromValue<QObject*>(model) },
        { QStringLiteral("weekPanel"), QVariant::fromValue<QObject*>(weekPanel()) } };
    pages.insert(MainSections::rawValue(MainSection::dictation),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(LibraryModule::historyPageUrl) },
            { QStringLiteral("properties"), properties } });
}

std::shared_ptr<MeetingAskThreads> AppDelegate::meetingAskThreads()
{
    if (!m_meetingAskThreads) {
        MeetingController* controller = meetings();
        m_meetingAskThreads = std::make_shared<MeetingAskThreads>(
            controller ? controller->store() : MeetingStore(MeetingStore::defaultRoot()));
    }
    return m_meetingAskThreads;
}

// Made when a meeting opens on its page, so that it finds the voice messages, which are wired
// after the page.
std::unique_ptr<TranscriptPlayback> AppDelegate::make(const QUuid& meeting)
{
    transcribeAudio();
    return std::make_unique<TranscriptPlayer>(meeting,
        TranscriptPlayer::Services { m_transcribeAudio, meetings(),
            m_voiceMessages ? &m_voiceMessages->controller() : nullptr, MediaPlayer::current() });
}

void AppDelegate::addMeetingsPage(QVariantMap& pages)
{
    MeetingController* controller = meetings();
    // The page reads the controller's store; without a controller it only shows the records.
    auto store = std::make_shared<MeetingStore>(
        controller ? controller->store().root() : MeetingStore::defaultRoot());
    if (controller)
        m_meetingActions = std::make_unique<ControllerPageActions>(*controller);
    MeetingsPageModel::Services services { store, m_meetingActions.get(), meetingImport(), &m_clock,
        UserDefaults::standard(),
        std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>()),
        SettingsStore().userName(), m_services->importQueue(), QString(),
        AccessibilitySwitch::current() };
    services.notes = m_services ? m_services->myNotes() : nullptr;
    services.asks = { meetingAskThreads(), MeetingAskAnswering::gemini(), &m_clock };
    services.calendar = m_services->meetingCalendar();
    services.files = std::make_shared<DBusFileManager>();
    services.players = this;
    services.keptAudio = &detailKeptAudio();
    services.crossfade = &pageCrossfade();
    m_meetingsPage = std::make_unique<MeetingsPageModel>(std::move(services));
    MeetingsPageModel* model = m_meetingsPage.get();
    if (controller) {
        MeetingPageBridge::follow(*model, *controller);
        connect(model, &MeetingsPageModel::notepadRequested, this, [this] { showNotepad(); });
        wireMeetingTour(*model, *controller);
    }
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [model](const QVariant& object) {
            const QString id = object.canConvert<QUuid>()
                ? object.value<QUuid>().toString(QUuid::WithoutBraces)
                : QString();
            QMetaObject::invokeMethod(
                model, [model, id] { model->meetingChanged(id); }, Qt::QueuedConnection);
        },
        model);
    connect(model, &MeetingsPageModel::askRequested, this, [this](const QString& question) {
        if (!m_ask)
            return;
        m_ask->openMine({ LocalAsk::Kind::meeting });
        m_ask->ask(question, std::optional<QString>());
    });
    connect(model, &MeetingsPageModel::meetingSettingsRequested, this,
        [this] { openOwnLink(QUrl(QStringLiteral("lumavertmac://settings/meetings"))); });
    pages.insert(MainSections::rawValue(MainSection::meetings),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(MeetingsModule::meetingsPageUrl) },
            { QStringLiteral("properties"),
                QVariantMap { { QStringLiteral("model"), QVariant::fromValue<QObject*>(model) },
                    { QStringLiteral("playerBar"),
                        QVariantMap { { QStringLiteral("source"),
                            QString::fromLatin1(TranscribeModule::playerBarUrl) } } } } } });
}

namespace {

class ShellCrossfade final : public TranscribeCrossfade
{
public:
    QDateTime lastStart() const override { return ThemeCrossfade::lastRunAt(); }
};

} // namespace

const PageCrossfade& AppDelegate::pageCrossfade()
{
    if (!m_pageCrossfade)
        m_pageCrossfade = std::make_unique<ShellCrossfade>();
    return *m_pageCrossfade;
}

MeetingKeptAudio& AppDelegate::detailKeptAudio()
{
    if (!m_detailKeptAudio)
        m_detailKeptAudio = std::make_unique<DetailKeptAudio>(transcribeAudio());
    return *m_detailKeptAudio;
}

TranscribeNavigator& AppDelegate::transcribeNavigator()
{
    if (m_transcribeNavigator)
        return *m_transcribeNavigator;
    m_transcribeNavigator = std::make_unique<TranscribeNavigator>();
    connect(m_transcribeNavigator.get(), &TranscribeNavigator::windowRequested, this, [this] {
        if (m_dictationController)
            m_dictationController->openMain(MainSection::transcribe);
    });
    return *m_transcribeNavigator;
}

TranscribeAudio& AppDelegate::transcribeAudio()
{
    if (!m_transcribeAudio) {
        MeetingController* controller = meetings();
        TranscribeAudio::Services services;
        services.store
            = controller ? controller->store() : MeetingStore(MeetingStore::defaultRoot());
        services.importsFolder = ImportQueue::importsFolder();
        services.playable = std::make_shared<DecoderPlayableCheck>(MediaSandbox::current());
        services.dialogs
            = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
        m_transcribeAudio = std::make_shared<TranscribeAudio>(std::move(services));
    }
    return *m_transcribeAudio;
}

std::shared_ptr<VoiceNoteOpenerOffer> AppDelegate::voiceNoteOffer()
{
    if (!m_voiceNoteOffer)
        m_voiceNoteOffer = std::make_shared<VoiceNoteOpenerOffer>();
    return m_voiceNoteOffer;
}

void AppDelegate::addTranscribePage(QVariantMap& pages)
{
    MeetingController* controller = meetings();
    auto store = std::make_shared<MeetingStore>(
        controller ? controller->store().root() : MeetingStore::defaultRoot());
    if (controller && !m_meetingActions)
        m_meetingActions = std::make_unique<ControllerPageActions>(*controller);
    m_transcribeFiles = std::make_unique<TranscribeImportFiles>(meetingImport());
    TranscribePageModel::Services services;
    services.store = store;
    services.actions = m_meetingActions.get();
    services.imports = m_services->importQueue();
    services.navigator = &transcribeNavigator();
    services.clock = &m_clock;
    services.files = m_transcribeFiles.get();
    services.crossfade = &pageCrossfade();
    m_pageKeptAudio = std::make_unique<PageKeptAudio>(transcribeAudio());
    services.keptAudio = m_pageKeptAudio.get();
    services.opener = voiceNoteOffer().get();
    transcribeAudio();
    services.player.audio = m_transcribeAudio;
    services.player.meetings = meetings();
    services.player.voice = m_voiceMessages ? &m_voiceMessages->controller() : nullptr;
    services.player.media = MediaPlayer::current();
    services.detail.defaults = UserDefaults::standard();
    services.detail.dialogs
        = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    services.detail.userName = SettingsStore().userName();
    services.detail.notes = m_services ? m_services->myNotes() : nullptr;
    services.detail.asks = { meetingAskThreads(), MeetingAskAnswering::gemini(), &m_clock };
    services.detail.files = std::make_shared<DBusFileManager>();
    services.detail.keptAudio = &detailKeptAudio();
    services.work = m_voiceMessages ? &m_voiceMessages->work() : nullptr;
    m_transcriptExports = std::make_unique<TranscriptExportFiles>(services.detail.dialogs, store);
    services.exports = m_transcriptExports.get();
    m_transcribePage = std::make_unique<TranscribePageModel>(std::move(services));
    TranscribePageModel* model = m_transcribePage.get();
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [model](const QVariant& object) {
            const QUuid id = object.canConvert<QUuid>() ? object.value<QUuid>() : QUuid();
            QMetaObject::invokeMethod(
                model, [model, id] { model->meetingChanged(id); }, Qt::QueuedConnection);
        },
        model);
    connect(model, &TranscribePageModel::askRequested, this, [this](const QString& question) {
        if (!m_ask)
            return;
        m_ask->openMine({ LocalAsk::Kind::transcription });
        m_ask->ask(question, std::optional<QString>());
    });
    pages.insert(MainSections::rawValue(MainSection::transcribe),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(TranscribeModule::transcribePageUrl) },
            { QStringLiteral("properties"),
                QVariantMap {
                    { QStringLiteral("model"), QVariant::fromValue<QObject*>(model) } } } });
}

void AppDelegate::wireMeetingTour(MeetingsPageModel& page, MeetingController& controller)
{
    auto windows = std::make_shared<TourWindows>();
    GuidedMeetingTour::Services services { &m_clock, UserDefaults::standard(), windows,
        std::make_shared<TourClips>(
            std::make_shared<PulseAudioPlayer>(), std::make_shared<PulseAudioPlayer>()),
        std::make_shared<ControllerTourRecorder>(controller) };
    m_meetingTour = std::make_unique<GuidedMeetingTour>(std::move(services));
    GuidedMeetingTour* tour = m_meetingTour.get();
    windows->setTour(tour);
    MeetingsPageModel* model = &page;
    connect(model, &MeetingsPageModel::tourRequested, tour, &GuidedMeetingTour::startAutomatic);
    connect(tour, &GuidedMeetingTour::runningChanged, model,
        [model, tour] { model->setTourRunning(tour->running()); });
    connect(tour, &GuidedMeetingTour::runningChanged, this, &AppDelegate::updateWindowEscape);
    // While the controller still exists: a tour cut short by quitting leaves no demo meeting.
    connect(qApp, &QCoreApplication::aboutToQuit, tour, [tour] { tour->finish(false); });
    if (m_dictation)
        connect(m_dictation, &DictationController::windowEscapePressed, tour,
            &GuidedMeetingTour::escapePressed);
    if (MeetingCardController* card = m_services ? m_services->meetingCard() : nullptr) {
        card->setActions(MeetingCardActions::withTour(
            MeetingCardActions::over(controller, m_services->notesPanel()), *tour));
        connect(windows.get(), &TourWindows::demoCardRequested, card, [card](const QString& name) {
            card->show(
                MeetingCardShowing::Content::make(MeetingCardShowing::Content::Kind::demo, name),
                std::nullopt);
        });
        connect(windows.get(), &TourWindows::demoCardDismissed, card, [card] {
            if (card->shows(MeetingCardShowing::Content::Kind::demo))
                card->hide();
        });
    }
    connect(windows.get(), &TourWindows::notepadRequested, this, [this] { showNotepad(); });
    connect(windows.get(), &TourWindows::notepadDismissed, this, [this] {
        if (MeetingNotesPanel* panel = m_services ? m_services->notesPanel() : nullptr)
            panel->hide();
    });
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(GuidedMeetingTour::openSection),
        [this](const QVariant& object) {
            const auto section = MainSections::fromRaw(object.toString());
            if (section && m_dictationController)
                m_dictationController->openMain(*section);
        },
        tour);
}

void AppDelegate::updateWindowEscape()
{
    if (!m_dictation)
        return;
    const bool tour = m_meetingTour && m_meetingTour->running();
    m_dictation->setWindowWantsEscape(tour || (m_ask && m_ask->escapeClaimed()));
}

void AppDelegate::wireInsights()
{
    // Receivers of earlier exports had their chance; the folder is ours alone to clear.
    (void)QtConcurrent::run([] { ShareCardImage::removeTemporaryFiles(); });
    if (MeetingController* meetings = this->meetings()) {
        InsightsModel& insights = InsightsModel::shared();
        insights.setMeetingsRoot(meetings->store().root());
        connect(meetings, &MeetingController::meetingsChanged, &insights,
            [&insights] { insights.meetingsChanged(); });
    }
    if (!m_dictationWindows)
        return;
    InsightsPageModel::Services services;
    services.clock = &m_clock;
    services.pasteboard = Pasteboard::current();
    services.dialogs = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    m_insightsPage
        = std::make_unique<InsightsPageModel>(InsightsModel::shared(), std::move(services));
    const QVariantMap properties { { QStringLiteral("model"),
        QVariant::fromValue<QObject*>(m_insightsPage.get()) } };
    m_dictationWindows->setPage(MainSections::rawValue(MainSection::insights),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(LibraryModule::insightsPageUrl) },
            { QStringLiteral("properties"), properties } });
    m_dictationWindows->setPage(
        QStringLiteral("insightsModel"), QVariant::fromValue<QObject*>(&InsightsModel::shared()));
}

QCoro::Task<> AppDelegate::handOnLaunchFiles(QStringList files)
{
    QPointer<AppDelegate> self(this);
    co_await m_clock.sleep(launchFilesDelay);
    if (self)
        self->importOpenedFiles(files, true);
}

namespace {

// What the status item asks of the shell when its menu opens.
class ShellTrayNeighbours final : public StatusItemNeighbours
{
public:
    // The controller is made before the status item and outlives it.
    ShellTrayNeighbours(const std::unique_ptr<DictationControlling>& controller, bool updates,
        QPointer<MeetingController> meetings)
        : m_controller(controller)
        , m_updates(updates)
        , m_meetings(std::move(meetings))
    {
    }

    std::optional<QString> lastTranscript() const override
    {
        return m_controller ? m_controller->lastTranscript() : std::nullopt;
    }
    bool isPaused() const override { return LumavertPause::shared().isPaused(); }
    std::optional<QString> pauseLabel() const override
    {
        const QString label = LumavertPause::shared().label();
        return label.isEmpty() ? std::nullopt : std::optional(label);
    }
    std::optional<QDateTime> meetingSince() const override
    {
        return m_meetings ? m_meetings->recordingSince() : std::nullopt;
    }
    // Until the insights page is built, the weekly report's way in besides the pill's news.
    bool hasWeeklyReport() const override
    {
        const InsightsModel& insights = InsightsModel::shared();
        return insights.hasReadyReport()
            || (insights.historyStore()
                && UserDefaults::standard()->string(InsightsModel::openedKey).has_value());
    }
    // Updates are off unless the build names a signed feed: then there is nothing to check.
    std::optional<Update> update() const override
    {
        if (!m_updates || !Updater::shared().isStarted())
            return std::nullopt;
        return Updater::shared().ready() ? Update::ready : Update::none;
    }

private:
    const std::unique_ptr<DictationControlling>& m_controller;
    bool m_updates;
    QPointer<MeetingController> m_meetings;
};

} // namespace

void AppDelegate::createStatusItem()
{
    m_statusItem = std::make_unique<StatusItemController>(
        std::make_unique<ShellTrayNeighbours>(
            m_dictationController, m_options.startUpdater, QPointer(meetings())),
        m_clock);
    using Command = StatusItemController::Command;
    // Items of what is not built yet stay out of the menu: history and drafts.
    const auto offer = [this](Command command) {
        QAction* action = m_statusItem->action(command);
        action->setVisible(true);
        return action;
    };
    const auto openSection = [this, offer](Command command, MainSection section) {
        connect(offer(command), &QAction::triggered, this, [this, section] {
            if (m_dictationController)
                m_dictationController->openMain(section);
        });
    };
    openSection(Command::openHome, MainSection::dictation);
    if (MeetingController* meetings = this->meetings()) {
        connect(
            offer(Command::startMeeting), &QAction::triggered, meetings, &MeetingController::start);
        connect(
            offer(Command::stopMeeting), &QAction::triggered, meetings, &MeetingController::stop);
        openSection(Command::openMeetings, MainSection::meetings);
        connect(offer(Command::transcribeFile), &QAction::triggered, this, [this] {
            if (MeetingImport* import = meetingImport())
                import->showOpenPanel(false, false, false);
        });
        connect(
            offer(Command::openMeetingNotes), &QAction::triggered, this, [this] { showNotepad(); });
        connect(meetings, &MeetingControlling::phaseChanged, m_statusItem.get(),
            &StatusItemController::meetingPhaseChanged);
    }
    const auto openSettingsAt = [this, offer](Command command, std::optional<QString> anchor) {
        connect(offer(command), &QAction::triggered, this, [this, anchor] {
            if (m_dictationController)
                openSettings(anchor);
        });
    };
    openSettingsAt(Command::openSettings, std::nullopt);
    openSettingsAt(Command::openMicrophoneSettings, QStringLiteral("microphone"));
    openSettingsAt(Command::openAbout, QStringLiteral("about"));
    connect(offer(Command::startHandsFree), &QAction::triggered, this, [this] {
        if (m_dictationController)
            m_dictationController->startHandsFree(SessionPurpose::dictation);
    });
    // The writing tools are made after the status item.
    connect(offer(Command::openWritingTools), &QAction::triggered, this, [this] {
        if (m_writingTools)
            m_writingTools->toggle();
    });
    connect(offer(Command::pasteLast), &QAction::triggered, this, [this] {
        if (m_dictationController)
            m_dictationController->pasteLast();
    });
    connect(
        offer(Command::readScreenText), &QAction::triggered, this,
        [this] {
            if (m_writingTools)
                m_writingTools->readScreenText();
        },
        Qt::QueuedConnection);

    const std::pair<Command, LumavertPause::Duration> pauses[] = {
        { Command::pauseForAnHour, LumavertPause::Duration::oneHour },
        { Command::pauseUntilTomorrow, LumavertPause::Duration::untilTomorrow },
        { Command::pauseUntilResumed, LumavertPause::Duration::indefinitely },
    };
    for (const auto& [command, duration] : pauses) {
        connect(
            m_statusItem->action(command), &QAction::triggered, this, [this, duration = duration] {
                LumavertPause::shared().pause(duration, m_clock.now());
            });
    }
    connect(m_statusItem->action(Command::resume), &QAction::triggered, this, [] {
        LumavertPause::shared().setPausedUntil(std::nullopt);
        LumavertPause::shared().persist();
    });
    connect(offer(Command::openWeeklyReport), &QAction::triggered, this,
        [] { InsightsModel::shared().openWeeklyReport(); });
    if (m_options.startUpdater) {
        const auto check = [] { (void)Updater::shared().checkForUpdates(true); };
        connect(m_statusItem->action(Command::checkForUpdates), &QAction::triggered, this, check);
        connect(
            m_statusItem->action(Command::showAvailableUpdate), &QAction::triggered, this, check);
        connect(m_statusItem->action(Command::installUpdate), &QAction::triggered, this,
            [] { Updater::shared().installReady(); });
    }

    // Without a panel for the item, closing the last window would leave no trace of the
    // application: the pill says how to get back.
    connect(m_statusItem.get(), &StatusItemController::leftWithoutWindow, this, [this] {
        qCInfo(Log::session) << "last window closed with no panel for the status item";
        if (m_dictationController)
            m_dictationController->showNotice(
                QString::fromUtf8(stillRunningNotice), std::nullopt, 8);
    });
    const auto showPause = [this] { m_statusItem->setPaused(LumavertPause::shared().isPaused()); };
    connect(&LumavertPause::shared(), &LumavertPause::pausedUntilChanged, m_statusItem.get(),
        showPause);
    showPause();
}

UpdatePrompt::Activity AppDelegate::activity() const
{
    UpdatePrompt::Activity activity
        = m_dictationController ? m_dictationController->activity() : UpdatePrompt::Activity {};
    if (m_writingTools && m_writingTools->isVisible())
        activity.panelOpen = true;
    // No update card while a meeting card is up.
    if (MeetingNewsServices::current().card->content())
        activity.panelOpen = true;
    return activity;
}

void AppDelegate::wireUpdates()
{
    Updater& updater = Updater::shared();
    updater.setActivitySource([this] { return activity(); });
    const auto install = [] { Updater::shared().installReady(); };
    m_windows = std::make_unique<WindowHost>();
    m_whatsNew = std::make_unique<WhatsNewWindowController>(*m_windows, install);
    m_weeklyReport = std::make_unique<WeeklyReportWindowController>(*m_windows);
    // The window is the connection's context: the hook goes with it.
    connect(&InsightsModel::shared(), &InsightsModel::reportOpenRequested, m_weeklyReport.get(),
        &WeeklyReportWindowController::show);
    m_updateCard = std::make_unique<UpdateCardController>(
        UserDefaults::standard(), m_clock, m_windows.get());
    m_updateCard->setWhatsNew([this](const UpdateInfo& update, bool installable) {
        m_whatsNew->show(update, installable);
    });
    m_updateCard->setInstall(install);
    m_updateCard->setActivity([this] { return activity(); });
    updater.setLaunchBookkeeping([this] {
        UpdateCardController::Launch launch;
        launch.version = QStringLiteral(LUMAVERT_VERSION);
        launch.build = QStringLiteral(LUMAVERT_BUILD_NUMBER);
        launch.pendingUpdate = [build = launch.build]() -> std::optional<UpdateInfo> {
            const auto pending = Updater::loadPendingUpdate(*UserDefaults::standard());
            if (!pending || QString::number(pending->build) != build)
                return std::nullopt;
            return UpdateInfo { pending->version, QString::number(pending->build), pending->notes };
        };
        launch.removePending
            = [] { Updater::savePendingUpdate(*UserDefaults::standard(), std::nullopt); };
        launch.bundledNotes = [](const QString&, const QString&) { return std::nullopt; };
        m_updateCard->noteLaunch(launch);
    });
    connect(&updater, &Updater::installFailed, this, [this] {
        if (m_dictationController)
            m_dictationController->showNotice(
                QStringLiteral("Couldn't start the update's installer. The update is kept for "
                               "another try."),
                std::nullopt, 5);
    });
    connect(&updater, &Updater::updateHeld, m_updateCard.get(), [this] {
        if (const auto ready = Updater::shared().ready())
            m_updateCard->offerReady(
                UpdateInfo { ready->version, QString::number(ready->build), ready->notes });
    });
}

void AppDelegate::openSettings(const std::optional<QString>& anchor)
{
    // The delegate lives as long as the process; its destructor takes the handler back.
    SettingsWindowController::onDeleteAllHistory = [this] {
        if (m_dictationController)
            m_dictationController->deleteAllHistory();
    };
    if (m_options.showSettings)
        m_options.showSettings(anchor);
    else
        SettingsWindowController::show(anchor);
}

void AppDelegate::wireVoiceMessages()
{
    // A dictation starting pauses every transcript player.
    if (m_dictation) {
        DictationCoordinator* coordinator = &m_dictation->coordinator();
        connect(coordinator, &DictationCoordinator::stateChanged, this, [coordinator] {
            if (coordinator->state().kind() == DictationState::Kind::warming)
                NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(TranscriptPlayer::shouldStopNotification));
        });
    }
    MeetingController* controller = meetings();
    if (!controller)
        return;
    VoiceMessageWiring::Parts parts;
    parts.meetings = controller;
    parts.clock = &m_clock;
    parts.dictation = m_dictation;
    parts.voice = m_voiceEntries;
    parts.insertion = m_services->insertionCoordinator();
    parts.previous = m_draftsPreviousApp.get();
    parts.ask = m_askPanel.get();
    parts.writingTools = m_writingTools.get();
    parts.queue = m_services->importQueue();
    parts.audio = &transcribeAudio();
    parts.offer = voiceNoteOffer();
    m_voiceMessages = std::make_unique<VoiceMessageWiring>(std::move(parts));
    transcribeAudio().setVoicePlayback(&m_voiceMessages->controller());
    connect(&m_voiceMessages->controller(), &VoiceMessageController::transcribeRequested, this,
        [this](const QString& item) { transcribeNavigator().openText(item); });
}

MeetingController* AppDelegate::meetings() const
{
    return m_dictation ? m_services->meetingController() : nullptr;
}

MeetingDetector* AppDelegate::callDetector() const
{
    return m_dictation ? m_services->meetingDetector() : nullptr;
}

void AppDelegate::wireMeetings()
{
    MeetingController* meetings = this->meetings();
    if (!meetings)
        return;
    const auto startOrStop = [meetings](bool start) {
        if (start)
            meetings->start();
        else
            meetings->stop();
    };
    connect(m_dictation, &DictationController::meetingNotesRequested, meetings, startOrStop);
    // The island reads the recording through the feed, which goes with the controller.
    m_dictation->setMeetingIslandSource(new MeetingIslandFeed(*meetings, meetings));
    const auto followPhase = [dictation = QPointer(m_dictation), meetings] {
        if (dictation)
            dictation->setMeetingSince(meetings->recordingSince());
    };
    connect(meetings, &MeetingControlling::phaseChanged, m_dictation, followPhase);
    followPhase();
    connect(m_dictation, &DictationController::meetingNotepadRequested, this,
        [this] { showNotepad(); });
    connect(m_dictation, &DictationController::otherPillActionRequested, meetings,
        [this](PillAction action) {
            if (action == PillAction::openMeetingNotes) {
                showNotepad();
                return;
            }
            MeetingDetector* detector = callDetector();
            if (!detector)
                return;
            if (action == PillAction::muteSuggestedApp)
                detector->muteSuggestedApp();
            else if (action == PillAction::notNow)
                detector->clearSuggestion();
        });
}

void AppDelegate::showNotepad()
{
    MeetingNotesPanel* panel = m_services ? m_services->notesPanel() : nullptr;
    if (!panel)
        return;
    // The card that offered it goes first.
    if (const auto card = MeetingNewsServices::current().card)
        card->hide();
    panel->show();
}

void AppDelegate::wireNotepad()
{
    MeetingNotepad* notepad = m_services ? m_services->notepad() : nullptr;
    if (!notepad)
        return;
    connect(notepad, &MeetingNotepad::openInMeetingsRequested, this, [this](const QUuid& id) {
        if (m_meetingsPage)
            m_meetingsPage->takePendingOpen(id);
        if (m_dictationController)
            m_dictationController->openMain(MainSection::meetings);
    });
    connect(notepad, &MeetingNotepad::meetingSettingsRequested, this,
        [this] { openSettings(QStringLiteral("meetings")); });

    // The ask section asks about the meeting the notepad shows; the tour's catch-up and the
    // stop's closing of the answer go through it.
    MeetingController* controller = meetings();
    MeetingNotesPanel* panel = m_services->notesPanel();
    if (!controller || !panel)
        return;
    m_notepadAskSource = MeetingAskSectionSource::of(*controller);
    m_notepadAsk = std::make_unique<MeetingAskSection>(*m_notepadAskSource,
        MeetingAskModel::Services { meetingAskThreads(), MeetingAskAnswering::gemini(), &m_clock });
    MeetingAskSection* ask = m_notepadAsk.get();
    const auto shown = [ask, notepad] { ask->setShownMeeting(notepad->state().shownMeeting); };
    connect(notepad, &MeetingNotepad::stateChanged, ask, shown);
    shown();
    connect(notepad, &MeetingNotepad::catchUpRequested, ask, &MeetingAskSection::whatDidIMiss);
    connect(notepad, &MeetingNotepad::showAnswerChanged, ask, [ask, notepad] {
        if (!notepad->showAnswer())
            ask->closeAnswer();
    });
    panel->setAskSection(ask);
}

void AppDelegate::applicationShouldTerminate()
{
    qCInfo(Log::session) << "quitting: saving drafts and notes";
    if (m_drafts)
        m_drafts->saveNow();
    // Notes typed in the last moment are written before anything else stops.
    if (MyNotesDocuments* notes = m_services ? m_services->myNotes() : nullptr)
        notes->flushAll();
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
