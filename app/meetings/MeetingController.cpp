#include "app/meetings/MeetingController.h"

#include "app/meetings/CaptionsOffer.h"
#include "app/meetings/ImportQueue.h"
#include "app/news/CallDetecting.h"
#include "app/news/MeetingCalendarWatching.h"
#include "app/news/MeetingCardShowing.h"
#include "app/writing/WritingToolsModel.h"
#include "base/DiskSpace.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/CalendarMatch.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/TranslatedTranscript.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Kind = MeetingCardShowing::Content::Kind;

const QString micRefused = QStringLiteral("Lumavert needs microphone access to record meetings.");
const QString micFailed = QStringLiteral("Couldn't start recording: the microphone didn't open.");
const QString noRoomToRecord = DiskSpace::noRoomTo(QStringLiteral("record this meeting"));
const QString noRoomToFinish = DiskSpace::noRoomTo(QStringLiteral("finish this meeting"))
    + QStringLiteral(" The recording is saved.");
const QString noRoomToRewrite = DiskSpace::noRoomTo(QStringLiteral("save the new notes"));
const QString liveOff
    = QStringLiteral("Live transcript is off — the transcript is written after the meeting.");
const QString importInterrupted
    = QStringLiteral("Lumavert closed before this file was transcribed. Try again.");
const QString recordingInterrupted
    = QStringLiteral("Lumavert closed before the notes were ready. The recording is saved.");

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000;
}

// A record's dates are stored in whole seconds; the phase keeps the same date.
QDateTime wholeSeconds(QDateTime time)
{
    return time.addMSecs(-time.time().msec());
}

// A folder a failed capture left: nothing in it but empty files.
bool holdsNothing(const QString& folder)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return std::all_of(entries.begin(), entries.end(), [](const QFileInfo& entry) {
        return entry.isFile() && !entry.isSymLink() && entry.size() == 0;
    });
}

bool hasGeminiKey()
{
    return KeychainStore::apiKey().has_value();
}

// A translation stopped and started again in one recording goes on in the same file: the rows
// saved before come first, and the new ones are numbered after them.
TranslatedTranscript afterSaved(
    TranslatedTranscript latest, const std::optional<TranslatedTranscript>& saved)
{
    if (!saved || saved->rows.empty())
        return latest;
    std::vector<TranslatedTranscript::Row> rows = saved->rows;
    rows.reserve(rows.size() + latest.rows.size());
    for (TranslatedTranscript::Row& row : latest.rows) {
        row.id = qint64(rows.size());
        rows.push_back(std::move(row));
    }
    latest.rows = std::move(rows);
    return latest;
}

} // namespace

// What the call-window watcher reports, handed to the controller on the main thread.
class MeetingController::WatcherOwner final : public MeetingSpeakerWatcher::Owner
{
public:
    WatcherOwner(MeetingController& controller, QUuid id, std::shared_ptr<Capture> capture)
        : m_controller(controller)
        , m_store(controller.m_store)
        , m_id(id)
        , m_capture(std::move(capture))
    {
    }

    double recordingSeconds() override { return m_capture->elapsed(); }

    void save(const MeetingRoster& roster, const MeetingCaptions& captions) override
    {
        // A meeting deleted while it recorded keeps no folder.
        if (!QFileInfo(m_store.folderURL(m_id)).isDir())
            return;
        m_store.saveCallWindow(roster, captions, m_id);
    }

    void live(const MeetingLiveCall& call) override
    {
        // Detached at the stop, before the controller could go.
        if (m_detached)
            return;
        postTo(&m_controller,
            [controller = &m_controller, call] { controller->watcherReported(call); });
    }

    void detach() { m_detached = true; }

private:
    MeetingController& m_controller;
    std::atomic<bool> m_detached = false;
    MeetingStore m_store;
    QUuid m_id;
    std::shared_ptr<Capture> m_capture;
};

// The translator's clock: the capture's, or the wall clock since the start during a demo.
class MeetingController::TranslationClock final : public LiveTranslator::RecordingClock
{
public:
    explicit TranslationClock(MeetingController& controller)
        : m_controller(controller)
    {
    }

    double recordingSeconds() override
    {
        if (m_controller.m_capture)
            return m_controller.m_capture->elapsed();
        const auto since = m_controller.recordingSince();
        return since ? secondsBetween(*since, m_controller.m_clock.now()) : 0;
    }

private:
    MeetingController& m_controller;
};

MeetingController::MeetingController(MeetingStore store, Services services, QObject* parent)
    : MeetingControlling(parent)
    , m_store(std::move(store))
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
    , m_translator(std::make_unique<LiveTranslator>(m_services.translations, m_clock))
    , m_translationClock(std::make_unique<TranslationClock>(*this))
    , m_captions(std::make_unique<CaptionsOffer>(m_clock, m_services.card,
          [this] { return m_phase.isRecording() && !(m_live && m_live->line); }))
{
    m_meetings = m_store.loadAll();

    auto& center = NotificationCenter::defaultCenter();
    const auto onMain = [this](auto work) {
        if (QThread::currentThread() == thread())
            work();
        else
            postTo(this, std::move(work));
    };
    m_observers.push_back(center.observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [this, onMain](const QVariant&) { onMain([this] { reloadMeetings(); }); }, this));
    m_observers.push_back(center.observe(
        QString::fromLatin1(MeetingStore::meetingPieceDidChange),
        [this, onMain](const QVariant& object) {
            if (!object.canConvert<QUuid>() || object.metaType() != QMetaType::fromType<QUuid>())
                return;
            onMain([this, id = object.value<QUuid>()] {
                if (recordingID() == id)
                    setLivePieces(m_store.loadPieces(id), m_clock.now());
            });
        },
        this));

    m_meterClock.setLeading(true);
    connect(&m_meterClock, &GlanceClock::triggered, this, &MeetingController::meterTick);

    postTo(this, [this] { recoverAtLaunch(); });
}

MeetingController::~MeetingController()
{
    m_lifetime.cancel();
    if (m_endCountdown)
        m_endCountdown->cancel();
    stopWatch();
    if (m_capture) {
        m_capture->setSystemListener(nullptr);
        m_capture->stop();
    }
    for (const auto id : m_observers)
        NotificationCenter::defaultCenter().remove(id);
}

void MeetingController::setDetector(QPointer<CallDetecting> detector)
{
    m_detector = std::move(detector);
}

std::optional<MeetingSummary> MeetingController::loadMeeting(const QUuid& meeting)
{
    const auto record = m_store.load(meeting);
    if (!record)
        return std::nullopt;
    MeetingSummary summary;
    summary.kindRaw = record->kindRaw;
    summary.sourceName = record->sourceName;
    summary.defaultTitle = record->defaultTitle();
    summary.heardNothing
        = record->status.value == Meeting::Status::Case::ready && record->transcript.empty();
    return summary;
}

// --- State.

void MeetingController::send(Event event)
{
    emit happened(event);
}

void MeetingController::setPhase(Phase phase)
{
    const bool changed = !(phase == m_phase);
    m_phase = std::move(phase);
    if (changed) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(recordingDidChange));
        emit phaseChanged();
    }
    if (!m_phase.isRecording())
        setLive(std::nullopt);
}

template<class T>
void MeetingController::publish(T& field, T value, void (MeetingController::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*changed)();
}

void MeetingController::setLive(std::optional<LiveCall> live)
{
    publish(m_live, std::move(live), &MeetingController::liveChanged);
}

void MeetingController::setMicLevel(float level)
{
    publish(m_micLevel, std::move(level), &MeetingController::micLevelChanged);
}

void MeetingController::setSystemLevel(float level)
{
    publish(m_systemLevel, std::move(level), &MeetingController::systemLevelChanged);
}

void MeetingController::setCapturingSystemAudio(bool on)
{
    publish(m_capturingSystemAudio, std::move(on), &MeetingController::capturingSystemAudioChanged);
}

void MeetingController::setLastError(std::optional<QString> error)
{
    publish(m_lastError, std::move(error), &MeetingController::lastErrorChanged);
}

void MeetingController::setLivePieces(std::vector<MeetingPiece> pieces, std::optional<QDateTime> at)
{
    if (pieces == m_livePieces && at == m_liveUpdatedAt)
        return;
    m_livePieces = std::move(pieces);
    m_liveUpdatedAt = std::move(at);
    emit livePiecesChanged();
}

void MeetingController::setLivePaused(std::optional<QString> paused)
{
    publish(m_livePaused, std::move(paused), &MeetingController::livePausedChanged);
}

void MeetingController::setCatchUp(CatchUp catchUp)
{
    publish(m_catchUp, std::move(catchUp), &MeetingController::catchUpChanged);
}

void MeetingController::setLastMeetingID(std::optional<QUuid> id)
{
    publish(m_lastMeetingID, std::move(id), &MeetingController::lastMeetingIDChanged);
}

void MeetingController::setDemo(std::optional<TourScript> script)
{
    const bool was = m_demo.has_value();
    m_demo = std::move(script);
    if (was != m_demo.has_value())
        emit demoChanged();
}

void MeetingController::insertInto(
    QSet<QUuid>& set, const QUuid& id, void (MeetingController::*changed)())
{
    if (set.contains(id))
        return;
    set.insert(id);
    emit(this->*changed)();
}

void MeetingController::removeFrom(
    QSet<QUuid>& set, const QUuid& id, void (MeetingController::*changed)())
{
    if (set.remove(id))
        emit(this->*changed)();
}

void MeetingController::reloadMeetings()
{
    m_meetings = m_store.loadAll();
    emit meetingsChanged();
}

void MeetingController::failUnsaved(const QUuid& id)
{
    // Notes written again over ready ones: the stored notes stand.
    const std::optional<Meeting> stored = m_store.load(id);
    if (stored && stored->status.value == Meeting::Status::Case::ready) {
        send({ Event::NotesFailed { id, noRoomToRewrite, true } });
        return;
    }
    // The record on disk could not take the failure either: it is held in memory for this run,
    // and after a relaunch the record that stayed (still recording or processing) is recovered.
    m_store.holdStatus(id, Meeting::Status::failed(noRoomToFinish));
    reloadMeetings();
    send({ Event::NotesFailed { id, noRoomToFinish, true } });
}

void MeetingController::setPendingOpen(std::optional<QUuid> meeting)
{
    publish(m_pendingOpen, std::move(meeting), &MeetingController::pendingOpenChanged);
}

bool MeetingController::callActive() const
{
    return m_detector && m_detector->callActive();
}

std::optional<QDateTime> MeetingController::recordingSince() const
{
    if (!m_phase.isRecording())
        return std::nullopt;
    return m_phase.since;
}

QString MeetingController::recordingMeeting() const
{
    return m_phase.meeting ? m_phase.meeting->toString(QUuid::WithoutBraces).toUpper() : QString();
}

QString MeetingController::lastMeetingText() const
{
    return m_lastMeetingID ? m_lastMeetingID->toString(QUuid::WithoutBraces).toUpper() : QString();
}

std::vector<Meeting::Segment> MeetingController::liveTranscript() const
{
    return MeetingTranscript::assemble(
        m_livePieces, m_live ? m_live->captions : std::vector<CaptionMerger::Line> {});
}

// --- Pipelines.

std::unique_ptr<MeetingNotesClient> MeetingController::makeNotesClient()
{
    return m_services.notesClients->make();
}

std::shared_ptr<MeetingPipeline> MeetingController::pipeline(const Meeting& meeting)
{
    if (auto found = m_pipelines.find(meeting.id); found != m_pipelines.end())
        return found.value();
    std::unique_ptr<MeetingNotesClient> client = makeNotesClient();
    MeetingPipelineSeams seams = m_services.pipelineSeams;
    if (!seams.clock)
        seams.clock = &m_clock;
    auto made = std::make_shared<MeetingPipeline>(
        meeting.id, m_store, client.get(),
        [store = m_store, id = meeting.id] {
            const auto record = store.load(id);
            return record ? record->includesSystemAudio : true;
        },
        meeting.attendees.value_or(QStringList {}),
        DictionaryStore::vocabularyTerms(vocabularyBudget, m_clock.now()),
        meeting.kind() != Meeting::Kind::meeting, std::move(seams));
    // The pipeline owns its client.
    client.release()->setParent(made.get());
    m_pipelines.insert(meeting.id, made);
    return made;
}

void MeetingController::dropPipeline(const QUuid& meeting)
{
    m_pipelines.remove(meeting);
}

// --- Start and stop.

void MeetingController::start()
{
    // A second start while the first waits for the microphone would record over it.
    if (m_phase.isRecording() || m_starting)
        return;
    setLastError(std::nullopt);
    m_starting = true;
    startRecording();
}

qint64 MeetingController::closeCuts(const QUuid& meeting, qint64 end)
{
    MeetingCuts cuts { m_store.loadCuts(meeting) };
    cuts.add(end);
    m_store.saveCuts(cuts.ends, meeting);
    return qint64(cuts.ends.size());
}

void MeetingController::stop()
{
    if (m_demo) {
        stopDemo();
        return;
    }
    FeatureChecklist {}.markDone(FeatureChecklist::Item::meeting);
    endRecording(Ending::stop);
}

void MeetingController::stopOnQuit()
{
    endRecording(Ending::quit);
}

void MeetingController::endRecording(Ending ending)
{
    if (!m_phase.isRecording() || !m_capture)
        return;
    const QUuid id = *m_phase.meeting;
    const QDateTime since = m_phase.since;

    const qint64 position = m_capture->samplePosition();
    finishTranslation();
    stopWatch();
    m_capture->stop();
    const bool heard = m_capture->systemAudioHeard();
    const bool capturing = m_capture->capturingSystemAudio();
    m_capture.reset();
    m_meterClock.setRunning(false);
    m_meterOn = false;

    setMicLevel(0);
    setSystemLevel(0);
    setPhase({});
    m_calendarEventEnd.reset();
    if (m_endCountdown)
        m_endCountdown->cancel();
    m_endCountdown.reset();
    send({ Event::CallEndedCountdown { std::nullopt } });
    send({ Event::Warning { std::nullopt } });
    setCatchUp(CatchUp::idle());
    if (m_services.card && m_services.card->shows(Kind::notesOn))
        m_services.card->hide();

    // The last drain may have written past the position read before it: the tail the disk
    // holds belongs to the last piece.
    const qint64 pieces
        = closeCuts(id, std::max(position, MeetingCapture::recordedSamples(m_store.folderURL(id))));
    const double duration = secondsBetween(since, m_clock.now());
    const auto change = [&](Meeting& meeting) {
        meeting.duration = duration;
        if (capturing) {
            meeting.systemAudioHeard = heard;
            if (!heard)
                meeting.includesSystemAudio = false;
        } else {
            meeting.systemAudioHeard.reset();
        }
        meeting.pieceCount = pieces;
        meeting.status = Meeting::Status::processing();
    };
    // Without "meeting.json" (its save failed at the start) the whole record is written now,
    // so that the recording is not lost to the library.
    if (!m_store.update(id, change) && m_record && m_record->id == id
        && QFileInfo(m_store.folderURL(id)).isDir()) {
        Meeting whole = *m_record;
        change(whole);
        (void)m_store.save(whole);
    }
    m_record.reset();
    // At a quit the notes are left to the next launch, which resumes a meeting left processing.
    if (ending == Ending::stop)
        processStopped(id);
}

void MeetingController::stopWatch()
{
    if (m_watcherOwner)
        m_watcherOwner->detach();
    if (m_speakerWatcher)
        m_speakerWatcher->stop();
    m_speakerWatcher.reset();
    m_watcherOwner.reset();
}

// --- Start-up.

QCoro::Task<void> MeetingController::startRecording()
{
    const QPointer<MeetingController> self(this);
    const CancelToken lifetime = m_lifetime;
    const bool granted = co_await m_services.microphone->request();
    if (!self || lifetime.isCancelled())
        co_return;
    if (!granted) {
        m_starting = false;
        setLastError(micRefused);
        send({ Event::StartFailed { micRefused } });
        co_return;
    }

    const QUuid id = QUuid::createUuid();
    const QDateTime now = wholeSeconds(m_clock.now());
    Meeting record(id, now, true);
    record.pieceCount = 0;

    const QDateTime t = m_clock.now();
    const std::vector<CalendarMatch::Event> events = m_services.calendar
        ? m_services.calendar->events(t.addSecs(-3600), t.addSecs(600))
        : std::vector<CalendarMatch::Event> {};
    if (const auto match = CalendarMatch::event(t, events)) {
        if (!match->title.isEmpty())
            record.calendarTitle = match->title;
        CalendarMatch::Names names = CalendarMatch::names(*match);
        record.attendees = std::move(names.attendees);
        record.attendeeEmails = std::move(names.emails);
        m_calendarEventEnd = match->end;
    } else {
        m_calendarEventEnd.reset();
    }
    m_suggestedStopForEvent = false;

    const QString folder = m_store.folderURL(id);
    const bool folderWasThere = QFileInfo(folder).exists();
    // The store keeps meeting folders private; the capture would make it with the defaults.
    (void)FileLayout::createPrivateFolder(folder);
    std::shared_ptr<Capture> capture = m_services.captures->make(folder);
    if (auto started = capture->start(true); !started) {
        capture.reset();
        // Nothing was recorded: the folder the capture made goes with it.
        if (!folderWasThere && QFileInfo(folder).isDir() && holdsNothing(folder))
            QDir(folder).removeRecursively();
        m_starting = false;
        setLastError(micFailed);
        send({ Event::StartFailed { micFailed } });
        co_return;
    }

    const bool system = capture->capturingSystemAudio();
    record.includesSystemAudio = system;
    if (!m_store.save(record)) {
        // A recording without its record would show its timer and vanish unseen at the stop.
        capture->stop();
        capture.reset();
        if (!folderWasThere && QFileInfo(folder).isDir() && holdsNothing(folder))
            QDir(folder).removeRecursively();
        m_starting = false;
        setLastError(noRoomToRecord);
        send({ Event::StartFailed { noRoomToRecord } });
        co_return;
    }
    m_record = record;
    m_capture = capture;

    if (m_services.watches) {
        m_watcherOwner = std::make_shared<WatcherOwner>(*this, id, capture);
        m_speakerWatcher = m_services.watches->make(m_watcherOwner, SettingsStore {}.userName());
    }
    m_captions->begin(m_speakerWatcher.get());
    if (m_speakerWatcher)
        m_speakerWatcher->start();
    setCapturingSystemAudio(system);
    m_health = RecordingHealth(system);
    m_quietFor = 0;
    m_pieceStartedAt = 0;
    m_lastCatchUpAt.reset();
    setLivePieces({}, std::nullopt);
    setLivePaused(
        SettingsStore {}.meetingLiveTranscript() ? std::nullopt : std::optional<QString>(liveOff));
    setCatchUp(CatchUp::idle());
    m_starting = false;
    setPhase({ id, now });
    setLastMeetingID(id);
    pipeline(record);
    send({ Event::Started {} });

    m_meterOn = true;
    if (m_services.meterIntervalMs > 0) {
        m_meterClock.setInterval(m_services.meterIntervalMs);
        m_meterClock.setRunning(true);
    }
}

// --- Metering and cutting.

void MeetingController::meterTick()
{
    if (!m_capture || !m_phase.isRecording())
        return;
    const QUuid id = *m_phase.meeting;
    // The capture may go while an event is handled; this tick keeps its own.
    const std::shared_ptr<Capture> capture = m_capture;

    setMicLevel(capture->micLevel());
    setSystemLevel(capture->systemLevel());
    m_translator->noteSpeakers(m_live ? m_live->speaking : QStringList {});

    if (m_endCountdown) {
        m_callAudioDuringCountdown = std::max(m_callAudioDuringCountdown, capture->systemLevel());
        if (callActive())
            cancelEndCountdown();
    }

    const double elapsed = capture->elapsed();
    const float level = std::max(capture->micLevel(), capture->systemLevel());
    if (level < m_noiseFloor)
        m_noiseFloor = level;
    else
        m_noiseFloor = 0.999f * m_noiseFloor + 0.001f * level;
    const float threshold = std::max(m_noiseFloor + 0.03f, 0.04f);
    if (level < threshold)
        m_quietFor += 0.1;
    else
        m_quietFor = 0;

    // Quiet runs count whole ticks; a sum of tenths drifts below 0.3 and 0.7.
    const auto quietTicks = qint64(std::llround(m_quietFor * 10));
    const double length = elapsed - m_pieceStartedAt;
    if (length >= 420 || (length >= 339 && quietTicks >= 3) || (length >= 150 && quietTicks >= 7))
        cutPiece(id, capture->samplePosition());

    if (capture->micStale())
        capture->reviveMicrophone();

    RecordingHealth::Sample sample;
    sample.micLevel = capture->micLevel();
    sample.micZero = capture->micZero();
    sample.systemLevel = capture->systemLevel();
    sample.systemZero = capture->systemZero();
    sample.micStale = capture->micStale();
    sample.tracksFailing = capture->tracksFailing();
    sample.callActive = callActive();
    const std::optional<RecordingHealth::Warning> before = m_health.active;
    const std::optional<RecordingHealth::Warning> warning = m_health.update(sample, 0.1);
    if (warning)
        send({ Event::Warning { warning } });
    else if (before && !m_health.active)
        send({ Event::Warning { std::nullopt } });

    if (m_calendarEventEnd && !m_suggestedStopForEvent && m_phase.isRecording()
        && m_clock.now() > m_calendarEventEnd->addSecs(120) && !callActive()) {
        m_suggestedStopForEvent = true;
        send({ Event::SuggestStop {} });
    }
}

std::optional<qint64> MeetingController::cutPiece(const QUuid& meeting, qint64 position)
{
    MeetingCuts cuts { m_store.loadCuts(meeting) };
    const std::optional<qsizetype> index = cuts.add(position);
    if (!index)
        return std::nullopt;
    m_store.saveCuts(cuts.ends, meeting);
    m_pieceStartedAt = double(position) / sampleRate;
    m_quietFor = 0;
    if (SettingsStore {}.meetingLiveTranscript()) {
        if (const auto record = m_store.load(meeting))
            transcribeLivePiece(pipeline(*record), meeting, qint64(*index));
    }
    return qint64(*index);
}

QCoro::Task<void> MeetingController::transcribeLivePiece(
    std::shared_ptr<MeetingPipeline> pipeline, QUuid meeting, qint64 index)
{
    const QPointer<MeetingController> self(this);
    const CancelToken lifetime = m_lifetime;
    co_await m_clock.sleep(1200ms, lifetime);
    if (!self || lifetime.isCancelled())
        co_return;
    const MeetingPipeline::PieceResult result = co_await pipeline->enqueuePiece(index);
    if (!self || lifetime.isCancelled() || result.isDone() || recordingID() != meeting)
        co_return;
    if (auto paused = result.failure()->livePause())
        setLivePaused(std::move(paused));
}

// --- Call-end countdown.

void MeetingController::callEnded()
{
    if (!m_phase.isRecording() || m_endCountdown)
        return;
    const QDateTime deadline = m_clock.now().addMSecs(qint64(countdownSeconds * 1000));
    m_callAudioDuringCountdown = 0;
    send({ Event::CallEndedCountdown { deadline } });
    CancelToken token;
    m_endCountdown = token;
    runCountdown(token);
}

QCoro::Task<void> MeetingController::runCountdown(CancelToken token)
{
    const QPointer<MeetingController> self(this);
    const bool slept
        = co_await m_clock.sleep(std::chrono::milliseconds(qint64(countdownSeconds * 1000)), token);
    if (!slept || token.isCancelled() || !self)
        co_return;
    m_endCountdown.reset();
    if (!m_phase.isRecording())
        co_return;
    const bool stillGoing
        = callActive() || (m_capturingSystemAudio && m_callAudioDuringCountdown > stillGoingLevel);
    if (stillGoing) {
        qCInfo(Log::session()) << "meeting: call looked over but is still going — keep recording";
        send({ Event::CallEndedCountdown { std::nullopt } });
        co_return;
    }
    stop();
    send({ Event::StoppedAfterCall {} });
}

void MeetingController::cancelEndCountdown()
{
    if (m_endCountdown)
        m_endCountdown->cancel();
    m_endCountdown.reset();
    send({ Event::CallEndedCountdown { std::nullopt } });
}

// --- The tour's demo recording.

void MeetingController::startDemo(const TourScript& script)
{
    if (m_phase.isRecording() || m_starting)
        return;
    const QDateTime now = wholeSeconds(m_clock.now());
    Meeting record(QUuid::createUuid(), now, true);
    record.isDemo = true;
    record.calendarTitle = script.title;
    if (!m_store.save(record))
        return;
    setDemo(script);
    setLastError(std::nullopt);
    setLivePieces({}, std::nullopt);
    setLivePaused(std::nullopt);
    setCatchUp(CatchUp::idle());
    setPhase({ record.id, now });
    setLastMeetingID(record.id);
    setLive(LiveCall { QString::fromLatin1(demoApp), {}, std::nullopt, {} });
}

void MeetingController::updateDemoCall(const std::optional<CaptionMerger::Line>& line,
    const std::vector<CaptionMerger::Line>& captions, float level)
{
    if (!m_demo || !m_phase.isRecording())
        return;
    setSystemLevel(level);
    setLive(LiveCall { QString::fromLatin1(demoApp),
        level > demoSpeakingLevel ? QStringList { m_demo->speaker } : QStringList {}, line,
        captions });
}

void MeetingController::stopDemo()
{
    if (!m_demo || !m_phase.isRecording())
        return;
    const QUuid id = *m_phase.meeting;
    const QDateTime since = m_phase.since;
    const TourScript script = *m_demo;
    setDemo(std::nullopt);
    setSystemLevel(0);
    setPhase({});
    const double scripted = script.lines.isEmpty() ? 0 : script.lines.last().end;
    const double duration = std::max(secondsBetween(since, m_clock.now()), scripted);
    m_store.update(id, [&](Meeting& meeting) {
        meeting.status = Meeting::Status::processing();
        meeting.duration = duration;
    });
    writeDemoNotes(id, script);
}

QCoro::Task<void> MeetingController::writeDemoNotes(QUuid meeting, TourScript script)
{
    const QPointer<MeetingController> self(this);
    const CancelToken lifetime = m_lifetime;
    if (!co_await m_clock.sleep(2200ms, lifetime) || !self)
        co_return;
    m_store.update(meeting, [&](Meeting& record) { script.writeTranscript(record); });
    if (!co_await m_clock.sleep(2200ms, lifetime) || !self)
        co_return;
    insertInto(m_reviewing, meeting, &MeetingController::reviewingChanged);
    if (!co_await m_clock.sleep(1800ms, lifetime) || !self)
        co_return;
    m_store.update(meeting, [&](Meeting& record) { script.writeNotes(record); });
    removeFrom(m_reviewing, meeting, &MeetingController::reviewingChanged);
    send({ Event::NotesReady { meeting } });
}

void MeetingController::demoCatchUp(const TourScript& script)
{
    if (m_catchUp.value == CatchUp::Case::working)
        return;
    setCatchUp(CatchUp::working());
    const auto since = recordingSince();
    const double elapsed = since ? secondsBetween(*since, m_clock.now()) : 0;
    answerDemoCatchUp(script, elapsed);
}

QCoro::Task<void> MeetingController::answerDemoCatchUp(TourScript script, double elapsed)
{
    const QPointer<MeetingController> self(this);
    const CancelToken lifetime = m_lifetime;
    if (!co_await m_clock.sleep(1200ms, lifetime) || !self)
        co_return;
    if (m_demo)
        setCatchUp(CatchUp::answer(script.missed, 0, elapsed));
}

void MeetingController::endDemo()
{
    if (m_demo && m_phase.isRecording()) {
        setDemo(std::nullopt);
        setSystemLevel(0);
        setPhase({});
    }
    for (const Meeting& meeting : m_store.loadAll())
        if (meeting.isDemo.value_or(false))
            m_store.remove(meeting.id);
    reloadMeetings();
}

// --- Live translation.

void MeetingController::startTranslation(const QString& target)
{
    if (!m_phase.isRecording())
        return;
    if (!m_translator->start(target, *m_translationClock))
        return;
    const auto defaults = UserDefaults::standard();
    QStringList recent
        = defaults->stringArray(WritingToolsModel::recentLanguagesKey).value_or(QStringList {});
    recent.removeAll(target);
    recent.prepend(target);
    defaults->set(WritingToolsModel::recentLanguagesKey, QStringList(recent.mid(0, 4)));
    defaults->set(QString::fromLatin1(translateBannerKey), true);
    if (m_capture)
        m_capture->setSystemListener(m_translator.get());
}

void MeetingController::finishTranslation()
{
    if (m_capture)
        m_capture->setSystemListener(nullptr);
    const auto id = recordingID();
    if (!id)
        return;
    if (auto transcript = m_translator->stop())
        TranslatedTranscript::save(
            afterSaved(std::move(*transcript), TranslatedTranscript::load(*id, m_store)), *id,
            m_store);
}

// --- The captions offer.

void MeetingController::watcherReported(const LiveCall& call)
{
    // A report that arrives after the stop is old news.
    if (!m_phase.isRecording() || !m_speakerWatcher)
        return;
    setLive(call);
    considerCaptions();
}

void MeetingController::considerCaptions()
{
    if (m_phase.isRecording() && m_live)
        m_captions->consider(m_live->app);
}

void MeetingController::switchOnCaptions()
{
    m_captions->switchOn();
}

void MeetingController::showCaptionsResult(CaptionsResult result, bool announce, const QString& app)
{
    m_captions->showResult(result, announce, app);
}

bool MeetingController::captionsConsidered() const
{
    return m_captions->considered();
}

// --- Recovery at launch.

void MeetingController::recoverAtLaunch()
{
    for (const Meeting& meeting : m_store.loadAll())
        if (meeting.isDemo.value_or(false))
            m_store.remove(meeting.id);

    const bool hasKey = hasGeminiKey();
    for (const Meeting& meeting : m_store.loadAll()) {
        using Case = Meeting::Status::Case;
        if (meeting.status.value != Case::recording && meeting.status.value != Case::processing)
            continue;
        // The recording in progress is not a leftover.
        if (recordingID() == meeting.id)
            continue;
        const auto fail = [&](const QString& reason) {
            m_store.update(meeting.id,
                [&](Meeting& record) { record.status = Meeting::Status::failed(reason); });
        };
        if (meeting.kind() != Meeting::Kind::meeting) {
            if (hasKey && m_services.imports)
                m_services.imports->enqueue(meeting.id);
            else if (!hasKey)
                fail(importInterrupted);
            continue;
        }
        if (!meeting.pieceCount) {
            fail(recordingInterrupted);
            continue;
        }
        MeetingCuts cuts { m_store.loadCuts(meeting.id) };
        if (!m_store.hasRawAudio(meeting.id) && cuts.ends.empty()) {
            fail(recordingInterrupted);
            continue;
        }
        cuts.add(MeetingCapture::recordedSamples(m_store.folderURL(meeting.id)));
        m_store.saveCuts(cuts.ends, meeting.id);
        m_store.update(meeting.id, [&](Meeting& record) {
            record.pieceCount = qint64(cuts.ends.size());
            if (record.duration == 0)
                record.duration = double(cuts.lastEnd()) / sampleRate;
            record.status = hasKey ? Meeting::Status::processing()
                                   : Meeting::Status::failed(recordingInterrupted);
        });
        if (hasKey)
            processMeeting(meeting.id);
    }
}

} // namespace lumavert
