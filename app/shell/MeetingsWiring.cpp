#include "app/shell/MeetingsWiring.h"

#include "app/ask/AskController.h"
#include "app/dictation/DictationController.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/meetings/GuidedMeetingTour.h"
#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/MeetingAskSection.h"
#include "app/meetings/MeetingAskThreads.h"
#include "app/meetings/MeetingCards.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingDetector.h"
#include "app/meetings/MeetingImport.h"
#include "app/meetings/MeetingIslandFeed.h"
#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/MeetingPageBridge.h"
#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/TourClips.h"
#include "app/meetings/TourWindows.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/news/MeetingCardShowing.h"
#include "app/news/MeetingNews.h"
#include "app/news/MeetingNewsServices.h"
#include "app/pill/StatusItemController.h"
#include "app/shell/AppServices.h"
#include "app/shell/TranscribeWiring.h"
#include "app/shell/WidgetFileDialogs.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingStore.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/MediaSandbox.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DBusFileManager.h"
#include "platform/linux/PortalFileDialogs.h"
#include "platform/linux/PulseAudioPlayer.h"

#include <QAction>
#include <QCoreApplication>

namespace lumavert {

MeetingsWiring::MeetingsWiring(
    AppServices& services, Clock& clock, TranscribeWiring& transcribe, QObject* parent)
    : ShellWiring(parent)
    , m_services(services)
    , m_clock(clock)
    , m_transcribe(transcribe)
{
}

MeetingsWiring::~MeetingsWiring() = default;

MeetingController* MeetingsWiring::meetings() const
{
    return m_services.meetingController();
}

void MeetingsWiring::wireDictation(DictationController& dictation)
{
    // Meeting prompts and call suggestions show in the controller's pill.
    m_news = std::make_unique<MeetingNews>(
        dictation.newsHost(), MeetingNewsServices::current(), m_clock);
    MeetingNews* news = m_news.get();
    connect(news, &MeetingNews::pillRequested, &dictation, &DictationController::showPill);
    connect(
        news, &MeetingNews::dismissRequested, &dictation, &DictationController::scheduleDismiss);
    connect(news, &MeetingNews::noticeHeld, &dictation, &DictationController::holdNotice);
    connect(news, &MeetingNews::pillRestRequested, &dictation,
        &DictationController::restPillAfterMeeting);
    connect(news, &MeetingNews::earconRequested, &dictation, &DictationController::play);
    connect(
        news, &MeetingNews::transcribedShown, &dictation, &DictationController::noteTranscribed);
    connect(news, &MeetingNews::notesPanelRequested, this, [this] {
        if (MeetingNotesPanel* panel = m_services.notesPanel())
            panel->show();
    });
    m_news->wireMeetings();
    if (MeetingController* meetings = this->meetings()) {
        const auto startOrStop = [meetings](bool start) {
            if (start)
                meetings->start();
            else
                meetings->stop();
        };
        connect(&dictation, &DictationController::meetingNotesRequested, meetings, startOrStop);
        // The island reads the recording through the feed, which goes with the controller.
        dictation.setMeetingIslandSource(new MeetingIslandFeed(*meetings, meetings));
        const auto followPhase = [guarded = QPointer(&dictation), meetings] {
            if (guarded)
                guarded->setMeetingSince(meetings->recordingSince());
        };
        connect(meetings, &MeetingControlling::phaseChanged, &dictation, followPhase);
        followPhase();
        connect(&dictation, &DictationController::meetingNotepadRequested, this,
            [this] { showNotepad(); });
        connect(&dictation, &DictationController::otherPillActionRequested, meetings,
            [this](PillAction action) {
                if (action == PillAction::openMeetingNotes) {
                    showNotepad();
                    return;
                }
                MeetingDetector* detector = m_services.meetingDetector();
                if (!detector)
                    return;
                if (action == PillAction::muteSuggestedApp)
                    detector->muteSuggestedApp();
                else if (action == PillAction::notNow)
                    detector->clearSuggestion();
            });
    }
    wireNotepad();
}

void MeetingsWiring::wireShortcuts(DictationShortcuts& shortcuts)
{
    connect(&shortcuts, &DictationShortcuts::transcribeFilePanelRequested, this, [this] {
        if (MeetingImport* import = this->import())
            import->showOpenPanel(false, false, false);
    });
    if (MeetingController* meetings = this->meetings())
        connect(&shortcuts, &DictationShortcuts::meetingNotesRequested, meetings,
            [meetings](bool start) { start ? meetings->start() : meetings->stop(); });
}

void MeetingsWiring::wireTray(StatusItemController& item)
{
    MeetingController* meetings = this->meetings();
    if (!meetings)
        return;
    using Command = StatusItemController::Command;
    const auto offer = [&item](Command command) {
        QAction* action = item.action(command);
        action->setVisible(true);
        return action;
    };
    connect(offer(Command::startMeeting), &QAction::triggered, meetings, &MeetingController::start);
    connect(offer(Command::stopMeeting), &QAction::triggered, meetings, &MeetingController::stop);
    connect(offer(Command::openMeetings), &QAction::triggered, this,
        [this] { emit mainRequested(MainSection::meetings); });
    connect(offer(Command::transcribeFile), &QAction::triggered, this, [this] {
        if (MeetingImport* import = this->import())
            import->showOpenPanel(false, false, false);
    });
    connect(offer(Command::openMeetingNotes), &QAction::triggered, this, [this] { showNotepad(); });
    connect(meetings, &MeetingControlling::phaseChanged, &item,
        &StatusItemController::meetingPhaseChanged);
}

MeetingImport* MeetingsWiring::import()
{
    if (m_import)
        return m_import.get();
    MeetingController* controller = meetings();
    if (!controller)
        return nullptr;
    MeetingImport::Services services;
    services.clock = &m_clock;
    services.dialogs = std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>());
    services.queue = m_services.importQueue();
    services.store = controller->store();
    services.probe = AudioImportController::sandboxProbe();
    services.sandbox = MediaSandbox::current();
    m_import = std::make_unique<MeetingImport>(std::move(services));
    MeetingImport* import = m_import.get();
    connect(import, &MeetingImport::messageShown, this, [this](const QString& text) {
        emit noticeRequested(text, std::nullopt, MeetingImport::messageSeconds);
    });
    connect(
        import, &MeetingImport::meetingsImported, controller, &MeetingController::reloadMeetings);
    connect(import, &MeetingImport::meetingOpenRequested, this,
        [this, controller](const QUuid& meeting) {
            controller->setPendingOpen(meeting);
            emit mainRequested(MainSection::meetings);
        });
    // Transcribed files open on the Transcribe page: the one item made, or the list.
    connect(import, &MeetingImport::transcribeRequested, this,
        [this](const QString& item) { m_transcribe.navigator().openText(item); });
    // The chat to answer is the application the user came from, not the one the import names.
    connect(import, &MeetingImport::voiceMessagesRequested, this,
        [this](const QList<QUuid>& meetings, const QString& replyKey) {
            m_transcribe.showVoiceMessages(meetings, replyKey);
        });
    return import;
}

void MeetingsWiring::importFiles(const QStringList& files)
{
    if (MeetingImport* import = this->import()) {
        // The reply target is taken now: the import reads the files first, and the user may
        // have moved on by the time their voice messages are shown.
        const QString replyKey = m_transcribe.keepReplyTarget();
        import->open(
            files, replyKey.isEmpty() ? std::nullopt : std::optional(replyKey), false, false);
    } else
        qCInfo(Log::session).noquote()
            << "import: no meeting controller for" << files.size() << "files";
}

MeetingPageActions* MeetingsWiring::pageActions()
{
    MeetingController* controller = meetings();
    if (controller && !m_actions)
        m_actions = std::make_unique<ControllerPageActions>(*controller);
    return m_actions.get();
}

std::shared_ptr<MeetingAskThreads> MeetingsWiring::askThreads()
{
    if (!m_askThreads) {
        MeetingController* controller = meetings();
        m_askThreads = std::make_shared<MeetingAskThreads>(
            controller ? controller->store() : MeetingStore(MeetingStore::defaultRoot()));
    }
    return m_askThreads;
}

void MeetingsWiring::addPage(
    QVariantMap& pages, QPointer<AskController> ask, DictationController* dictation)
{
    MeetingController* controller = meetings();
    // The page reads the controller's store; without a controller it only shows the records.
    auto store = std::make_shared<MeetingStore>(
        controller ? controller->store().root() : MeetingStore::defaultRoot());
    MeetingsPageModel::Services services { store, pageActions(), import(), &m_clock,
        UserDefaults::standard(),
        std::make_shared<PortalFileDialogs>(std::make_shared<WidgetFileDialogs>()),
        SettingsStore().userName(), m_services.importQueue(), QString(),
        AccessibilitySwitch::current() };
    services.notes = m_services.myNotes();
    services.asks = { askThreads(), MeetingAskAnswering::gemini(), &m_clock };
    services.calendar = m_services.meetingCalendar();
    services.files = std::make_shared<DBusFileManager>();
    services.players = &m_transcribe;
    services.keptAudio = &m_transcribe.detailKeptAudio();
    services.crossfade = &m_transcribe.pageCrossfade();
    m_page = std::make_unique<MeetingsPageModel>(std::move(services));
    MeetingsPageModel* model = m_page.get();
    if (controller) {
        MeetingPageBridge::follow(*model, *controller);
        connect(model, &MeetingsPageModel::notepadRequested, this, [this] { showNotepad(); });
        wireTour(*model, *controller, dictation);
    }
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [model](const QVariant& object) {
            const QString id = object.canConvert<QUuid>()
                ? object.value<QUuid>().toString(QUuid::WithoutBraces)
                : QString();
            postTo(model, [model, id] { model->meetingChanged(id); });
        },
        model);
    connect(model, &MeetingsPageModel::askRequested, this, [ask](const QString& question) {
        if (!ask)
            return;
        ask->openMine({ LocalAsk::Kind::meeting });
        ask->ask(question, std::optional<QString>());
    });
    connect(model, &MeetingsPageModel::meetingSettingsRequested, this,
        [this] { emit linkRequested(QUrl(QStringLiteral("lumavertmac://settings/meetings"))); });
    pages.insert(MainSections::rawValue(MainSection::meetings),
        QVariantMap {
            { QStringLiteral("source"), QString::fromLatin1(MeetingsModule::meetingsPageUrl) },
            { QStringLiteral("properties"),
                QVariantMap { { QStringLiteral("model"), QVariant::fromValue<QObject*>(model) },
                    { QStringLiteral("playerBar"),
                        QVariantMap { { QStringLiteral("source"),
                            QString::fromLatin1(TranscribeModule::playerBarUrl) } } } } } });
}

void MeetingsWiring::wireTour(
    MeetingsPageModel& page, MeetingController& controller, DictationController* dictation)
{
    auto windows = std::make_shared<TourWindows>();
    GuidedMeetingTour::Services services { &m_clock, UserDefaults::standard(), windows,
        std::make_shared<TourClips>(
            std::make_shared<PulseAudioPlayer>(), std::make_shared<PulseAudioPlayer>()),
        std::make_shared<ControllerTourRecorder>(controller) };
    m_tour = std::make_unique<GuidedMeetingTour>(std::move(services));
    GuidedMeetingTour* tour = m_tour.get();
    windows->setTour(tour);
    MeetingsPageModel* model = &page;
    connect(model, &MeetingsPageModel::tourRequested, tour, &GuidedMeetingTour::startAutomatic);
    connect(tour, &GuidedMeetingTour::runningChanged, model,
        [model, tour] { model->setTourRunning(tour->running()); });
    connect(tour, &GuidedMeetingTour::runningChanged, this, &MeetingsWiring::tourRunningChanged);
    // While the controller still exists: a tour cut short by quitting leaves no demo meeting.
    connect(qApp, &QCoreApplication::aboutToQuit, tour, [tour] { tour->finish(false); });
    if (dictation)
        connect(dictation, &DictationController::windowEscapePressed, tour,
            &GuidedMeetingTour::escapePressed);
    if (MeetingCardController* card = m_services.meetingCard()) {
        card->setActions(MeetingCardActions::withTour(
            MeetingCardActions::over(controller, m_services.notesPanel()), *tour));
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
        if (MeetingNotesPanel* panel = m_services.notesPanel())
            panel->hide();
    });
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(GuidedMeetingTour::openSection),
        [this](const QVariant& object) {
            if (const auto section = MainSections::fromRaw(object.toString()))
                emit mainRequested(*section);
        },
        tour);
}

bool MeetingsWiring::tourRunning() const
{
    return m_tour && m_tour->running();
}

void MeetingsWiring::showNotepad()
{
    MeetingNotesPanel* panel = m_services.notesPanel();
    if (!panel)
        return;
    // The card that offered it goes first.
    if (const auto card = MeetingNewsServices::current().card)
        card->hide();
    panel->show();
}

void MeetingsWiring::wireNotepad()
{
    MeetingNotepad* notepad = m_services.notepad();
    if (!notepad)
        return;
    connect(notepad, &MeetingNotepad::openInMeetingsRequested, this, [this](const QUuid& id) {
        if (m_page)
            m_page->takePendingOpen(id);
        emit mainRequested(MainSection::meetings);
    });
    connect(notepad, &MeetingNotepad::meetingSettingsRequested, this,
        [this] { emit settingsRequested(QStringLiteral("meetings")); });

    // The ask section asks about the meeting the notepad shows; the tour's catch-up and the
    // stop's closing of the answer go through it.
    MeetingController* controller = meetings();
    MeetingNotesPanel* panel = m_services.notesPanel();
    if (!controller || !panel)
        return;
    m_notepadAskSource = MeetingAskSectionSource::of(*controller);
    m_notepadAsk = std::make_unique<MeetingAskSection>(*m_notepadAskSource,
        MeetingAskModel::Services { askThreads(), MeetingAskAnswering::gemini(), &m_clock });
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

} // namespace lumavert
