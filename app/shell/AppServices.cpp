#include "app/shell/AppServices.h"

#include "app/context/AccessibilityWaker.h"
#include "app/context/ContextHintGatherer.h"
#include "app/context/CorrectionWatcher.h"
#include "app/context/ScreenTextReader.h"
#include "app/context/WindowNames.h"
#include "app/dictation/AudioSurroundings.h"
#include "app/dictation/DesktopUserActivity.h"
#include "app/dictation/DictationHistory.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/DraftAwareInserter.h"
#include "app/dictation/FocusedContext.h"
#include "app/dictation/KeyboardShortcuts.h"
#include "app/dictation/LandingMemory.h"
#include "app/dictation/LastPaste.h"
#include "app/dictation/LiveSessionFactory.h"
#include "app/dictation/MicSwitcher.h"
#include "app/dictation/MusicQuieter.h"
#include "app/dictation/OnDeviceSpeech.h"
#include "app/dictation/SettingNotices.h"
#include "app/dictation/VoiceEntries.h"
#include "app/meetings/ControllerNotepadSource.h"
#include "app/meetings/ImportQueue.h"
#include "app/meetings/ImportQueueServices.h"
#include "app/meetings/MeetingCalendar.h"
#include "app/meetings/MeetingCards.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingControllerServices.h"
#include "app/meetings/MeetingDetector.h"
#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MyNotesDocuments.h"
#include "app/meetings/NotepadSummaryModel.h"
#include "app/meetings/NotepadTranscriptModel.h"
#include "app/meetings/SpeechHeard.h"
#include "app/news/InsightsModel.h"
#include "app/news/MeetingNewsServices.h"
#include "app/news/PillNews.h"
#include "app/shell/WarmEnginePool.h"
#include "app/shell/WaylandBackends.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/GeminiClient.h"
#include "core/cloud/GeminiTranscriptionService.h"
#include "core/dictation/DictationSnippetSource.h"
#include "core/finishing/CommonWords.h"
#include "core/finishing/DictationFinisher.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/input/AudioInputDevices.h"
#include "core/input/InsertionCoordinator.h"
#include "core/meetings/AudioImport.h"
#include "core/meetings/NotesHeadings.h"
#include "core/writing/GeminiTextModel.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityReader.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/Announcer.h"
#include "platform/AudioDevices.h"
#include "platform/AudioInput.h"
#include "platform/AudioOutputs.h"
#include "platform/AudioPlayer.h"
#include "platform/CuePlayer.h"
#include "platform/DesktopAppearance.h"
#include "platform/GlobalShortcuts.h"
#include "platform/InstalledApplications.h"
#include "platform/KeyboardGrab.h"
#include "platform/LanguageIdentifier.h"
#include "platform/LoginItem.h"
#include "platform/MediaPlayer.h"
#include "platform/MediaReader.h"
#include "platform/OnDeviceRecognizer.h"
#include "platform/Pasteboard.h"
#include "platform/PowerState.h"
#include "platform/ProcessAudio.h"
#include "platform/ScreenGrab.h"
#include "platform/SecretStore.h"
#include "platform/SpeechClassifier.h"
#include "platform/SpellChecker.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/TextRecognizer.h"
#include "platform/TextSelection.h"
#include "platform/UserDefaults.h"
#include "platform/WindowMover.h"
#include "platform/WindowShape.h"
#include "platform/WindowTree.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/AtspiWindowTree.h"
#include "platform/linux/BwrapMediaSandbox.h"
#include "platform/linux/Cld2LanguageIdentifier.h"
#include "platform/linux/DBusAccessibilitySwitch.h"
#include "platform/linux/DBusPowerState.h"
#include "platform/linux/DesktopSettingsPanes.h"
#include "platform/linux/EdsCalendarSource.h"
#include "platform/linux/EdsContactsSource.h"
#include "platform/linux/EnchantSpellChecker.h"
#include "platform/linux/GioDefaultAppRegistry.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "platform/linux/PocketsphinxRecognizer.h"
#include "platform/linux/PortalDesktopAppearance.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseAudioOutputs.h"
#include "platform/linux/PulseAudioPlayer.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulseCuePlayer.h"
#include "platform/linux/PulseProcessAudio.h"
#include "platform/linux/PulseSystemAudio.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/QtMediaPlayer.h"
#include "platform/linux/QtNetworkMonitor.h"
#include "platform/linux/SilentAnnouncer.h"
#include "platform/linux/SphinxSpeechClassifier.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/linux/X11KeyboardGrab.h"
#include "platform/linux/X11WindowMover.h"
#include "platform/linux/X11WindowShape.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/linux/XdgInstalledApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

// The lite models of finishing, the chat language and learning, all over one client for the
// process; it reads the key on each request.
TextModelFactory finishingModels()
{
    return GeminiTextModel::storedKeyModels([] {
        static const auto client
            = std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); });
        return client;
    });
}

// The upload of the recording on the user's own key, and the live stream while the user
// speaks. Requests made for the account fail as signed out until the account's route exists.
class OwnKeyTranscription final : public DictationTranscription
{
public:
    OwnKeyTranscription(
        std::shared_ptr<GeminiClient> client, Clock& clock, LiveSessionFactory::Dependencies live)
        : m_client(std::move(client))
        , m_upload(std::make_shared<GeminiTranscriptionService>(m_client.get(), clock))
        , m_live(std::move(live))
    {
    }
    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override
    {
        return m_upload->transcribe(audioPath, durationSeconds, context, scope, cancel);
    }
    std::shared_ptr<LiveTranscribing> makeLiveSession() override { return m_live.make(); }
    QCoro::Task<std::optional<OnDeviceTranscript>> transcribeOnDevice(QString audioPath) override
    {
        return OnDeviceSpeech::shared().transcribe(std::move(audioPath));
    }
    bool detectsSpeech() const override { return true; }
    QCoro::Task<std::optional<double>> speechLikelihood(QString audioPath) override
    {
        return SpeechHeard::likelihood(std::move(audioPath));
    }

private:
    // The upload only borrows the client.
    std::shared_ptr<GeminiClient> m_client;
    std::shared_ptr<TranscriptionServicing> m_upload;
    LiveSessionFactory m_live;
};

// The microphone side: every dictation takes the pool's warm engine.
class WarmCapture final : public DictationCapture
{
public:
    explicit WarmCapture(WarmEnginePool& pool)
        : m_pool(&pool)
    {
    }
    std::shared_ptr<AudioCapturing> makeEngine() override
    {
        return m_pool ? m_pool->take() : nullptr;
    }

private:
    QPointer<WarmEnginePool> m_pool;
};

} // namespace

AppServices::AppServices() = default;

AppServices::~AppServices()
{
    // A paste or a field clearing cut short by the quit leaves its key down otherwise.
    if (m_keys)
        m_keys->releaseHeld();
    if (m_meetings)
        MeetingNewsServices::install(MeetingNewsServices::standIns());
    // The panel's view binds to the notepad, which binds to the documents.
    m_notesPanel.reset();
    m_notepad.reset();
    m_notepadSummary.reset();
    m_notepadTranscript.reset();
    m_notepadSource.reset();
}

MeetingController& AppServices::meetings(Clock& clock)
{
    if (m_meetings)
        return *m_meetings;
    MeetingNewsServices news = MeetingNewsServices::current();
    m_calendar = std::make_shared<MeetingCalendar>(
        MeetingCalendar::Services { CalendarSource::current(), &clock, {} });
    news.calendar = m_calendar;
    m_card = std::make_shared<MeetingCardController>(
        MeetingCardDesktop::live(Workspace::current()), clock);
    news.card = m_card;

    MeetingSpeakerWatcher::Services watch;
    watch.reader = AccessibilityReader::current();
    watch.actions = Accessibility::current();
    watch.workspace = Workspace::current();
    watch.exposer = MeetingControllerServices::accessibilityExposer();
    watch.clock = &clock;
    MeetingController::Services services;
    services.captures = MeetingControllerServices::captures();
    services.microphone = MeetingControllerServices::grantedMicrophone();
    services.watches = MeetingControllerServices::callWatches(std::move(watch));
    services.notesClients = MeetingControllerServices::geminiClients(clock);
    services.translations = MeetingControllerServices::translationConnections();
    services.card = news.card;
    services.calendar = news.calendar;
    m_imports = std::make_shared<ImportQueue>(clock, ImportQueueServices::sandboxDecoder());
    services.imports = m_imports;
    services.clock = &clock;
    m_meetings = std::make_shared<MeetingController>(MeetingStore(), std::move(services));
    m_calendar->setController(m_meetings.get());
    m_imports->setWork(ImportQueueServices::controllerWork(*m_meetings, clock));

    MeetingDetector::Services detect;
    detect.audio = ProcessAudio::current();
    detect.workspace = Workspace::current();
    detect.defaults = UserDefaults::standard();
    // The root's clock outlives the detector.
    detect.clock = std::shared_ptr<Clock>(&clock, [](Clock*) {});
    detect.controller = m_meetings;
    detect.calendar = news.calendar;
    detect.ownPid = qint32(QCoreApplication::applicationPid());
    m_detector = std::make_shared<MeetingDetector>(std::move(detect));
    m_meetings->setDetector(m_detector.get());
    QObject::connect(m_detector.get(), &MeetingDetector::recordedCallEnded, m_meetings.get(),
        &MeetingController::callEnded);
    QObject::connect(m_meetings.get(), &MeetingControlling::phaseChanged, m_detector.get(),
        [detector = m_detector.get(), controller = m_meetings.get()] {
            if (controller->recording() || controller->demoRunning())
                detector->setInterval(MeetingDetector::recordingInterval);
        });

    makeNotepad(clock);
    news.controller = m_meetings;
    news.detector = m_detector;
    MeetingNewsServices::install(std::move(news));
    return *m_meetings;
}

void AppServices::makeNotepad(Clock& clock)
{
    // The controller's process of the call, read when the user asks to split the screen.
    class ControllerCallApp final : public MeetingNotesPanel::CallApp
    {
    public:
        explicit ControllerCallApp(std::weak_ptr<MeetingController> controller)
            : m_controller(std::move(controller))
        {
        }
        std::optional<qint32> callPid() const override
        {
            const auto controller = m_controller.lock();
            return controller ? controller->callPid() : std::nullopt;
        }

    private:
        std::weak_ptr<MeetingController> m_controller;
    };

    m_myNotes = std::make_shared<MyNotesDocuments>(
        std::make_shared<MeetingStore>(m_meetings->store().root()), &clock);
    m_notepad = std::make_unique<MeetingNotepad>(
        MeetingNotepad::Services { m_myNotes, &clock, UserDefaults::standard() });
    m_notepadSource = std::make_unique<ControllerNotepadSource>(*m_meetings);
    m_notepad->follow(*m_notepadSource);
    QObject::connect(m_notepad.get(), &MeetingNotepad::stopRequested, m_meetings.get(),
        &MeetingController::stop);
    m_notesPanel = std::make_unique<MeetingNotesPanel>(
        *m_notepad, WindowMover::current(), std::make_shared<ControllerCallApp>(m_meetings));
    // The tabs read every change of a recording: made only once a notepad shows one.
    MeetingNotesPanel* panel = m_notesPanel.get();
    QObject::connect(panel, &MeetingNotesPanel::tabModelsWanted, panel, [this, &clock, panel] {
        m_notepadTranscript = std::make_unique<NotepadTranscriptModel>(
            *m_notepadSource, clock, UserDefaults::standard());
        m_notepadSummary = std::make_unique<NotepadSummaryModel>(*m_notepadSource, clock);
        // The translate banner waits for the tip to be put away.
        QObject::connect(m_notepad.get(), &MeetingNotepad::tipDismissed, m_notepadTranscript.get(),
            &NotepadTranscriptModel::refresh);
        panel->setTabModels(m_notepadTranscript.get(), m_notepadSummary.get());
    });
    m_notesPanel->followFrontmost(Workspace::current());
    m_card->setActions(MeetingCardActions::over(*m_meetings, m_notesPanel.get()));
}

void AppServices::installBackends()
{
    UserDefaultsBackend::install(std::make_shared<JsonFileUserDefaultsBackend>());
    SecretStore::install(std::make_shared<LibsecretSecretStore>());
    Accessibility::install(std::make_shared<AtspiAccessibility>());
    // A fresh connection each time: the bus may have started since.
    Accessibility::installBusProbe([] { return AtspiAccessibility().isConnected(); });
    WindowTree::install(std::make_shared<AtspiWindowTree>());
    Workspace::install(WaylandBackends::workspace());
    // Before anything reads the talk key: a stored key this desktop can't hear is replaced.
    setTalkKeySource(WaylandBackends::talkKeySource());
    // Wayland lets no application move another's window, nor tells one of another's keyboard
    // grab: the seams' defaults refuse and see none.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        WindowMover::install(std::make_shared<X11WindowMover>());
        WindowShape::install(std::make_shared<X11WindowShape>());
        // What the desktop has of secure keyboard entry.
        KeyboardGrab::install(std::make_shared<X11KeyboardGrab>());
    }
    TextSelection::install(std::make_shared<AtspiTextSelection>(Workspace::current()));
    Pasteboard::install(WaylandBackends::pasteboard());
    PowerState::install(std::make_shared<DBusPowerState>());
    LanguageIdentifier::install(std::make_shared<Cld2LanguageIdentifier>());
    // Meeting notes are headed in the language their summary is written in.
    NotesHeadings::setLanguageDetector(
        AudioImport::languageDetector(LanguageIdentifier::current()));
    OnDeviceRecognizer::install(std::make_shared<PocketsphinxRecognizer>());
    // Whether a dictation holds speech at all, before it is sent.
    SpeechClassifier::install(std::make_shared<SphinxSpeechClassifier>());
    AccessibilityReader::install(std::make_shared<AtspiAccessibilityReader>());
    AccessibilitySwitch::install(std::make_shared<DBusAccessibilitySwitch>());
    SpellChecker::install(std::make_shared<EnchantSpellChecker>());
    // No media parser in our process: imported files go to the sandboxed decoder.
    MediaSandbox::install(std::make_shared<BwrapMediaSandbox>());
    MediaReader::install(std::make_shared<NoMediaReader>());
    AudioDevices::install(std::make_shared<PulseAudioDevices>());
    AudioInput::installFactory([] { return std::make_shared<PulseAudioInput>(); });
    // A meeting's streams wake their thread ten times a second, whatever latency a call holds
    // the server at; dictation keeps the loop that hands over its first words at once.
    const auto recordingConnection = PulseConnection::paced(PulseConnection::recordingPace);
    AudioInput::installRecordingFactory(
        [recordingConnection] { return std::make_shared<PulseAudioInput>(recordingConnection); });
    // Before the microphone switcher and the music quieter first take them.
    AudioOutputs::install(std::make_shared<PulseAudioOutputs>());
    CuePlayer::install(std::make_shared<PulseCuePlayer>());
    AudioPlayer::install(std::make_shared<PulseAudioPlayer>());
    ProcessAudio::install(std::make_shared<PulseProcessAudio>());
    // Call audio for meeting recordings: the default sink's monitor.
    SystemAudio::install(std::make_shared<PulseSystemAudio>(recordingConnection));
    LoginItem::install(std::make_shared<XdgAutostartLoginItem>());
    InstalledApplications::install(std::make_shared<XdgInstalledApplications>());
    SystemSettingsPanes::install(std::make_shared<DesktopSettingsPanes>());
    GlobalShortcuts::install(WaylandBackends::globalShortcuts());
    ScreenGrab::install(WaylandBackends::screenGrab());
    TextRecognizer::install(std::make_shared<TesseractTextRecognizer>());
    CalendarSource::install(std::make_shared<EdsCalendarSource>());
    ContactsSource::install(std::make_shared<EdsContactsSource>());
    Announcer::install(std::make_shared<SilentAnnouncer>());
    // Transcript playback: files and piece timelines through Qt Multimedia.
    MediaPlayer::install(std::make_shared<QtMediaPlayer>());
    DefaultAppRegistry::install(std::make_shared<GioDefaultAppRegistry>());
}

void AppServices::installDesktopAppearance()
{
    DesktopAppearance::install(std::make_shared<PortalDesktopAppearance>());
}

void AppServices::warmWhenReady(DictationController& dictation)
{
    if (!m_warmEngines)
        return;
    QObject::connect(&dictation, &DictationController::talkKeyReady, m_warmEngines.get(),
        &WarmEnginePool::prewarm);
    m_warmEngines->followPresses(dictation.keyTap());
}

DictationHistory& AppServices::keepHistory(DictationController& dictation)
{
    const DictationController::Options& options = dictation.options();
    auto* history = new DictationHistory(
        DictationHistory::Services { options.history, options.services.transcription,
            options.makeNetworkMonitor(), options.clock, options.makeNetworkMonitor() },
        &dictation);
    m_history = history;
    QObject::connect(&dictation, &DictationController::started, history,
        [history, controller = &dictation] { history->start(controller->coordinator()); });
    QObject::connect(&dictation, &DictationController::rateLimited, history,
        &DictationHistory::drainAfterRateLimit);
    QObject::connect(&dictation, &DictationController::allHistoryDeletionRequested, history,
        &DictationHistory::deleteAll);
    QObject::connect(
        history, &DictationHistory::noticeReady, &dictation, &DictationController::queueNotice);
    QObject::connect(history, &DictationHistory::offerReady, &dictation,
        [controller = &dictation](const QString& text, PillAction action, double seconds) {
            controller->showNotice(text, action, seconds);
        });
    return *history;
}

PillNews& AppServices::tellNews(DictationController& dictation)
{
    const DictationController::Options& options = dictation.options();
    InsightsModel::shared().setHistoryStore(options.history);
    PillNews::Sources sources;
    std::weak_ptr<HistoryStore> store = options.history;
    sources.hasHistory = [store] { return !store.expired(); };
    sources.loadSamples = [store] { return PillNews::loadOffThread(store.lock()); };
    sources.readyReport = [] {
        InsightsModel& insights = InsightsModel::shared();
        // A new week's report is found for the landings after this one.
        insights.reloadIfStale();
        return insights.readyReport();
    };
    sources.celebrationsOn = [] { return SettingsStore().celebrations(); };
    sources.defaults = UserDefaults::standard();
    auto* news
        = new PillNews(dictation.newsHost(), std::move(sources), MeetingNewsServices::current(),
            options.clock ? *options.clock : Clock::system(), &dictation);
    QObject::connect(&dictation, &DictationController::restedAfterInsert, news,
        [news](const QDateTime& landedAt) { news->checkCelebrations(landedAt); });
    QObject::connect(
        &dictation, &DictationController::learnedWordsToShow, news, &PillNews::showLearnedWords);
    QObject::connect(news, &PillNews::pillRequested, &dictation, &DictationController::showPill);
    QObject::connect(
        news, &PillNews::celebrationRequested, &dictation, &DictationController::showCelebration);
    QObject::connect(
        news, &PillNews::dismissRequested, &dictation, &DictationController::scheduleDismiss);
    QObject::connect(
        news, &PillNews::learnedWordsShown, &dictation, &DictationController::noteLearnedWords);
    // Qt 6.4's AT-SPI bridge carries no announcements; the pill's own accessible text changes.
    return *news;
}

DictationShortcuts& AppServices::bindShortcuts(DictationController& dictation)
{
    KeyboardShortcuts* given = dictation.options().shortcuts;
    return *new DictationShortcuts(dictation, given ? *given : KeyboardShortcuts::shared());
}

VoiceEntries& AppServices::voiceEntries(DictationController& dictation)
{
    return *new VoiceEntries(dictation);
}

AudioSurroundings& AppServices::surroundAudio(DictationController& dictation)
{
    const DictationController::Options& options = dictation.options();
    return *new AudioSurroundings(dictation, *options.micSwitcher, *options.musicQuieter);
}

LandingMemory& AppServices::keepLandings(DictationController& dictation)
{
    const DictationController::Options& options = dictation.options();
    LandingMemory::Services services;
    services.accessibility
        = options.accessibility ? options.accessibility : Accessibility::current();
    services.workspace = options.workspace ? options.workspace : Workspace::current();
    services.keys = options.keys;
    services.focusedContext = options.focusedContext;
    services.correctionWatcher
        = options.correctionWatcher ? options.correctionWatcher : &CorrectionWatcher::shared();
    services.clock = options.clock;
    services.activity = m_activity;
    auto* memory = new LandingMemory(dictation, std::move(services));
    dictation.setLandingKeeper(memory);
    return *memory;
}

LastPaste& AppServices::pasteAgain(DictationController& dictation)
{
    const DictationController::Options& options = dictation.options();
    LastPaste::Services services;
    services.workspace = options.workspace ? options.workspace : Workspace::current();
    services.accessibility
        = options.accessibility ? options.accessibility : Accessibility::current();
    services.keys = options.keys;
    services.ownPID = options.ownPID;
    services.clock = options.clock;
    services.previous = m_previousApp;
    auto* paste = new LastPaste(dictation, std::move(services));
    dictation.setLastDictation(paste);
    return *paste;
}

SettingNotices& AppServices::tellSettingChanges(DictationController& dictation)
{
    return *new SettingNotices(dictation);
}

DictationHistory* AppServices::history() const
{
    return m_history;
}

std::shared_ptr<KeySynthesizer> AppServices::keys()
{
    if (!m_keys)
        m_keys = WaylandBackends::keySynthesizer();
    return m_keys;
}

DictationController::Options AppServices::dictation(DictationController::Options options)
{
    Clock& clock = options.clock ? *options.clock : Clock::system();
    const auto apiKey
        = [given = options.apiKey] { return given ? given() : KeychainStore::apiKey(); };
    if (!options.makeNetworkMonitor)
        options.makeNetworkMonitor = [] { return std::make_unique<QtNetworkMonitor>(); };
    if (!options.keys)
        options.keys = keys();
    if (!options.keyEvents)
        options.keyEvents = WaylandBackends::keyEvents();
    m_keyEvents = options.keyEvents;
    const auto workspace = options.workspace ? options.workspace : Workspace::current();
    const auto accessibility
        = options.accessibility ? options.accessibility : Accessibility::current();

    KeychainStore::migrateDevKeyFile();
    DictationCoordinator::Services& services = options.services;
    if (!services.transcription) {
        auto gemini = std::make_shared<GeminiClient>(apiKey, clock);
        gemini->watchNetwork(options.makeNetworkMonitor());
        LiveSessionFactory::Dependencies live;
        live.apiKey = apiKey;
        live.clock = &clock;
        services.transcription
            = std::make_shared<OwnKeyTranscription>(std::move(gemini), clock, std::move(live));
    }
    if (!services.finishing)
        services.finishing = std::make_shared<DictationFinisher>(
            DictationFinisher::Dependencies { {}, {}, {}, {}, &clock, finishingModels() });
    if (!services.snippets)
        services.snippets
            = std::make_shared<DictationSnippetSource>(GeminiTextModel::storedKeyModels([] {
                  return std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); });
              }));

    if (!options.history) {
        auto store = HistoryStore::open(options.historyPath.value_or(
            QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("history.sqlite"))));
        if (store)
            options.history = *store;
    }
    // Offline typing picks its language from the newest dictations.
    OnDeviceSpeech::shared().setRecentRecords(
        [weak = std::weak_ptr<HistoryStore>(options.history)] {
            const auto history = weak.lock();
            return history ? history->visibleRecords(std::nullopt, 60)
                           : std::vector<DictationRecord> {};
        });
    OnDeviceSpeech::shared().prepareIfNeeded();

    if (!services.context) {
        auto focused = std::make_shared<FocusedContext>(accessibility, workspace, options.ownPID);
        focused->setTextSelection(TextSelection::current());
        ContextHintGatherer::Dependencies hints;
        hints.workspace = workspace;
        hints.clock = &clock;
        if (!options.windowNames)
            options.windowNames = &WindowNames::shared();
        hints.windowNames = options.windowNames;
        // The names of the people in the meetings around now, while the calendar is on.
        hints.calendarNames = [calendar = std::weak_ptr(m_calendar)] {
            const auto shared = calendar.lock();
            return shared ? shared->hintNames() : QStringList {};
        };
        auto gatherer = std::make_shared<ContextHintGatherer>(std::move(hints));
        gatherer->warmUp();
        focused->setHints(gatherer);
        const auto readScreenText = [](qint32 pid) -> QCoro::Task<QString> {
            // A named future: GCC 12 destroys the value of a co_await on a temporary twice.
            auto reading = runInPool([pid] { return ScreenTextReader().read(pid); });
            co_await reading;
            co_return reading.result();
        };
        FocusedContext::StyleReaders style;
        style.screenText = readScreenText;
        style.textAfterCaret
            = [weak = std::weak_ptr(gatherer)](qint32 pid) -> QCoro::Task<std::optional<QString>> {
            const auto reader = weak.lock();
            if (!reader)
                co_return std::nullopt;
            const auto read = co_await reader->readWindow(pid, true);
            co_return read ? read->after : std::nullopt;
        };
        focused->setStyleReaders(std::move(style));
        ChatLanguageDecider::Services chat;
        chat.settle = [](qint32 pid) -> QCoro::Task<void> {
            co_await AccessibilityWaker::shared().settled(pid);
        };
        chat.readScreenText = readScreenText;
        chat.models = finishingModels();
        chat.clock = &clock;
        focused->setChatLanguage(std::make_shared<ChatLanguageDecider>(std::move(chat)));
        options.focusedContext = focused;
        services.context = std::move(focused);
    }
    if (!services.insertion) {
        InsertionCoordinator::Services insertion;
        insertion.accessibility = accessibility;
        insertion.workspace = workspace;
        insertion.pasteboard = Pasteboard::current();
        insertion.keys = options.keys;
        insertion.clock = &clock;
        insertion.fitToSurroundings
            = [](const QString& word) { return CommonWords::contains(word); };
        m_activity = std::make_shared<DesktopUserActivity>(options.keyEvents);
        insertion.activity = m_activity;
        m_insertion = std::make_shared<InsertionCoordinator>(std::move(insertion));
        m_draftAware = std::make_shared<DraftAwareInserter>(m_insertion);
        if (m_localTargets) {
            m_draftAware->setLocalTargets(m_localTargets,
                options.ownPID.value_or(qint32(QCoreApplication::applicationPid())),
                Pasteboard::current());
            m_draftAware->setSpelling(SpellChecker::current());
            if (options.focusedContext)
                options.focusedContext->setLocalEditTarget(m_draftAware);
        }
        services.insertion = m_draftAware;
    }
    if (!services.capture) {
        if (!m_warmEngines) {
            m_warmEngines = std::make_unique<WarmEnginePool>(WarmEnginePool::Dependencies {
                {}, [given = options.microphoneAuthorized] { return !given || given(); } });
            // The device backend may post from its own thread.
            NotificationCenter::defaultCenter().observe(
                AudioInputDevices::lumavertDefaultInputChanged,
                [pool = QPointer(m_warmEngines.get())](const QVariant&) {
                    qCInfo(Log::audio)
                        << "default input changed — refreshing the warm capture graph";
                    postTo(pool, [pool] {
                        if (pool)
                            pool->refresh();
                    });
                },
                m_warmEngines.get());
        }
        services.capture = std::make_shared<WarmCapture>(*m_warmEngines);
    }
    if (!options.micSwitcher)
        options.micSwitcher = &MicSwitcher::shared();
    if (!options.musicQuieter)
        options.musicQuieter = &MusicQuieter::shared();
    services.capture = AudioSurroundings::switching(services.capture, *options.micSwitcher);
    if (!options.learningModel)
        options.learningModel = [apiKey]() -> std::shared_ptr<TextModel> {
            // Without a key the local spelling judgement decides alone.
            if (!apiKey())
                return nullptr;
            return finishingModels()(DictationFinisher::liteModel, std::nullopt);
        };
    return options;
}

} // namespace lumavert
