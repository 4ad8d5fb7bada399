#include "app/meetings/ImportQueue.h"

#include "base/DiskSpace.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/GeminiFreeTierMarker.h"
#include "core/cloud/GeminiLimit.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/AudioImportFailure.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/SpeakerMatch.h"
#include "core/meetings/SpeakerNaming.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace lumavert {

using Case = ImportQueue::Stage::Case;
using NotesFailure = MeetingNotesClient::Failure;

// One file waiting for the decode gate.
struct ImportQueue::GateWaiter
{
    std::coroutine_handle<> handle;
};

// Awaited by a file that asked for the decode gate: ready at once when the gate was free.
class ImportQueue::GateTurn
{
public:
    explicit GateTurn(std::shared_ptr<GateWaiter> waiter)
        : m_waiter(std::move(waiter))
    {
    }
    bool await_ready() const noexcept { return !m_waiter; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_waiter->handle = handle; }
    void await_resume() const noexcept { }

private:
    std::shared_ptr<GateWaiter> m_waiter;
};

namespace {

// The end of one decode: its result, or none when the watchdog or a cancel came first.
struct DecodeRace
{
    clock_internal::SleepWake wake;
    std::optional<ImportQueue::DecodeResult> result;
    bool timedOut = false;
    bool over = false;

    void finish(std::optional<ImportQueue::DecodeResult> value, bool timeout)
    {
        if (over)
            return;
        over = true;
        result = std::move(value);
        timedOut = timeout;
        wake.fire(true);
    }
};

QCoro::Task<void> decodeInto(std::shared_ptr<ImportQueue::Decoder> decoder, QString source,
    QString folder, bool hasVideo, CancelToken cancel, std::shared_ptr<DecodeRace> race)
{
    try {
        auto decoding = decoder->decode(source, folder, hasVideo, cancel);
        ImportQueue::DecodeResult result = co_await decoding;
        race->finish(std::move(result), false);
    } catch (const std::exception& error) {
        qCWarning(Log::session()) << "import: the decoder threw:" << error.what();
        race->finish(ImportQueue::DecodeResult(tl::unexpected(
                         AudioImport::Error(AudioImport::FileError { QStringLiteral("decoder") }))),
            false);
    }
}

QCoro::Task<void> watchdog(Clock& clock, std::chrono::milliseconds wait, CancelToken token,
    std::shared_ptr<DecodeRace> race)
{
    const bool elapsed = co_await clock.sleep(wait, token);
    if (elapsed)
        race->finish(std::nullopt, true);
}

QString partsFailedSentence(const MeetingPipeline::Summary& summary, int total)
{
    if (summary.lastFailure) {
        switch (summary.lastFailure->kind) {
        case NotesFailure::Case::noKey:
        case NotesFailure::Case::rejectedKey:
        case NotesFailure::Case::spendCap:
            return summary.lastFailure->message();
        case NotesFailure::Case::offline:
            return QStringLiteral(
                "Couldn't reach Gemini. Check your internet connection, then try again.");
        case NotesFailure::Case::quota:
            return QStringLiteral("Your Gemini key reached today's limit. Try again tomorrow.");
        case NotesFailure::Case::busy:
            return QStringLiteral("Gemini is busy right now. Try again in a minute.");
        case NotesFailure::Case::server:
        case NotesFailure::Case::unreadableAnswer:
            break;
        }
    }
    if (total == 1)
        return QStringLiteral("Couldn't transcribe this file. Try again.");
    return QStringLiteral("Couldn't transcribe %1 of %2 parts. Try again.")
        .arg(qsizetype(summary.failedPieces.size()))
        .arg(total);
}

QSet<int> indicesOf(const std::vector<MeetingPiece>& pieces)
{
    QSet<int> indices;
    for (const MeetingPiece& piece : pieces)
        indices.insert(int(piece.index));
    return indices;
}

// The kept audio of a finished import, unless the user keeps it: every audio file of the
// folder but partial ones.
void deleteKeptAudio(const MeetingStore& store, const QUuid& id)
{
    const std::optional<Meeting> record = store.load(id);
    if (!record || record->status.value != Meeting::Status::Case::ready
        || record->kind() == Meeting::Kind::meeting)
        return;
    static const QStringList audio { QStringLiteral("m4a"), QStringLiteral("caf"),
        QStringLiteral("raw"), QStringLiteral("wav"), QStringLiteral("flac"),
        QStringLiteral("pcm") };
    const QDir folder(store.folderURL(id));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().contains(QLatin1String(".partial")))
            continue;
        if (audio.contains(entry.suffix().toLower()))
            QFile::remove(entry.filePath());
    }
    store.update(id, [](Meeting& meeting) { meeting.audioRemoved = true; });
}

} // namespace

ImportQueue::ImportQueue(Clock& clock, std::shared_ptr<Decoder> decoder, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_decoder(std::move(decoder))
{
    QPointer self(this);
    m_limitObserver = NotificationCenter::defaultCenter().observe(
        geminiLimitReached(),
        [self](const QVariant& object) {
            const QVariant value = object.toMap().value(QStringLiteral("limit"));
            if (!value.canConvert<GeminiLimit>() || value.userType() != qMetaTypeId<GeminiLimit>())
                return;
            const GeminiLimit limit = value.value<GeminiLimit>();
            postTo(self.data(), [self, limit] {
                if (self)
                    self->handleLimit(limit);
            });
        },
        this);
}

ImportQueue::~ImportQueue()
{
    NotificationCenter::defaultCenter().remove(m_limitObserver);
    for (const quint64 observer : std::as_const(m_pieceObservers))
        NotificationCenter::defaultCenter().remove(observer);
    for (const auto& reading : std::as_const(m_readings))
        reading.cancel();
}

void ImportQueue::setWork(std::shared_ptr<Work> work)
{
    m_work = std::move(work);
}

// --- Queue order and slots.

void ImportQueue::enqueue(const QUuid& id)
{
    if (!m_work) {
        qCWarning(Log::session()) << "import: the queue has no controller yet";
        return;
    }
    if (m_running.contains(id) || m_queue.contains(id))
        return;
    m_waitingForRoom.remove(id);
    const MeetingStore store = m_work->store();
    const auto isVoiceMessage = [&store](const QUuid& meeting) {
        const std::optional<Meeting> record = store.load(meeting);
        return record && record->kindRaw && record->kind() == Meeting::Kind::voiceMessage;
    };
    qsizetype at = m_queue.size();
    if (isVoiceMessage(id)) {
        at = 0;
        while (at < m_queue.size() && isVoiceMessage(m_queue.at(at)))
            ++at;
    }
    m_queue.insert(at, id);
    setStage(id, Stage::of(Case::waiting));
    pump();
}

bool ImportQueue::freeTier() const
{
    return GeminiFreeTierMarker::isFresh();
}

void ImportQueue::pump()
{
    for (;;) {
        const int room = freeTier() ? 1 : limit;
        if (m_running.size() >= room || m_queue.isEmpty())
            break;
        const QUuid id = m_queue.takeFirst();
        m_running.insert(id);
        // A task of its own, started from the event loop as the caller goes on.
        QTimer::singleShot(0, this, [this, id] { runAndClean(id); });
    }
    if (freeTier() && !m_running.isEmpty() && !m_queue.isEmpty())
        tell(QStringLiteral("free"), QString::fromUtf8(freeTierSentence), 3600);
}

QCoro::Task<void> ImportQueue::runAndClean(QUuid id)
{
    QPointer self(this);
    try {
        co_await run(id);
    } catch (const std::exception& error) {
        qCCritical(Log::session()) << "import: a file's work threw:" << error.what();
    }
    if (!self)
        co_return;
    if (!m_cancelled.contains(id) && !m_waitingForRoom.contains(id) && !statusReachedTheDisk(id))
        waitForRoom(id);
    removePieceObserver(id);
    setStage(id, std::nullopt);
    setParts(id, std::nullopt);
    m_took.remove(id);
    m_running.remove(id);
    pump();
}

void ImportQueue::cancel(const QUuid& id)
{
    m_queue.removeAll(id);
    setStage(id, std::nullopt);
    if (m_running.contains(id))
        m_cancelled.insert(id);
    if (const auto reading = m_readings.constFind(id); reading != m_readings.cend())
        reading->cancel();
}

void ImportQueue::setStage(const QUuid& id, std::optional<Stage> stage)
{
    if (stage) {
        const auto found = m_stages.constFind(id);
        if (found != m_stages.cend() && *found == *stage)
            return;
        m_stages.insert(id, *stage);
    } else if (!m_stages.remove(id)) {
        return;
    }
    emit stagesChanged();
}

void ImportQueue::setParts(const QUuid& id, std::optional<PartsProgress> progress)
{
    if (progress) {
        const auto found = m_parts.constFind(id);
        if (found != m_parts.cend() && *found == *progress)
            return;
        m_parts.insert(id, *progress);
    } else if (!m_parts.remove(id)) {
        return;
    }
    emit partsChanged();
}

// --- One file.

QCoro::Task<void> ImportQueue::run(QUuid id)
{
    QPointer self(this);
    const MeetingStore store = m_work->store();
    const std::optional<Meeting> record = store.load(id);
    if (!record)
        co_return;
    store.update(id, [](Meeting& meeting) { meeting.status = Meeting::Status::processing(); });
    const Meeting::Kind kind = record->kind();
    const bool notesOnly = kind == Meeting::Kind::transcript
        || (kind == Meeting::Kind::meeting && !record->transcript.empty() && !record->pieceCount
            && !store.hasRawAudio(id));
    if (notesOnly) {
        setStage(id, Stage::of(Case::writing));
        auto writing = m_work->writeNotes(
            id, record->transcript, SettingsStore().meetingNotesLanguage(), false);
        co_await writing;
        if (self)
            dropIfCancelled(id);
        co_return;
    }
    if (!KeychainStore::apiKey()) {
        fail(id, NotesFailure::of(NotesFailure::Case::noKey).message());
        co_return;
    }
    const qsizetype cutCount = qsizetype(store.loadCuts(id).size());
    bool decodeFirst = false;
    if (!record->pieceCount || cutCount == 0 || cutCount != *record->pieceCount)
        // Cuts that are gone or disagree with the record name no parts to resume.
        decodeFirst = true;
    else if (store.hasRawAudio(id))
        decodeFirst = false;
    else
        decodeFirst = qsizetype(store.loadPieces(id).size()) < cutCount;
    if (decodeFirst) {
        auto decoding = decode(id, *record);
        const bool decoded = co_await decoding;
        if (!self)
            co_return;
        const bool dropped = dropIfCancelled(id);
        if (!decoded || dropped)
            co_return;
    }
    auto transcribing = transcribeParts(id);
    co_await transcribing;
    if (self)
        dropIfCancelled(id);
}

bool ImportQueue::dropIfCancelled(const QUuid& id)
{
    const MeetingStore store = m_work->store();
    const bool cancelled = m_cancelled.contains(id);
    if (!cancelled && store.load(id))
        return false;
    m_cancelled.remove(id);
    if (id.isNull())
        return true;
    const QString folder = store.folderURL(id);
    // A record that is there but does not read is the user's still: its folder stays.
    if (!cancelled && QFileInfo::exists(QDir(folder).filePath(QStringLiteral("meeting.json")))) {
        qCWarning(Log::session()) << "import: a meeting record no longer reads; its folder stays";
        return true;
    }
    QDir(folder).removeRecursively();
    return true;
}

void ImportQueue::fail(const QUuid& id, const QString& text)
{
    bool saved = false;
    const auto record = m_work->store().update(
        id, [&](Meeting& meeting) { meeting.status = Meeting::Status::failed(text); }, &saved);
    if (record && !saved) {
        waitForRoom(id);
        return;
    }
    m_work->send({ MeetingControlling::Event::NotesFailed { id, text } });
}

bool ImportQueue::statusReachedTheDisk(const QUuid& id)
{
    const MeetingStore store = m_work->store();
    const std::optional<Meeting> record = store.load(id);
    if (!record || record->status.value != Meeting::Status::Case::processing)
        return true;
    // Still "processing" after the work: the record is written again as it reads, which only a
    // disk that refuses it fails.
    bool saved = false;
    return !store.update(
               id, [](Meeting&) {}, &saved)
        || saved;
}

void ImportQueue::waitForRoom(const QUuid& id)
{
    const QString text = DiskSpace::noRoomTo(QStringLiteral("transcribe this file"));
    qCWarning(Log::session()) << "import: the disk refused a file's record; it waits for room";
    m_work->store().holdStatus(id, Meeting::Status::failed(text));
    m_work->send({ MeetingControlling::Event::NotesFailed { id, text } });
    m_waitingForRoom.insert(id);
    if (!m_watchingForRoom)
        watchForRoom();
}

QCoro::Task<void> ImportQueue::watchForRoom()
{
    QPointer self(this);
    m_watchingForRoom = true;
    while (!m_waitingForRoom.isEmpty()) {
        co_await m_clock.sleep(roomCheckInterval);
        if (!self)
            co_return;
        const MeetingStore store = m_work->store();
        for (const QUuid& id : QSet<QUuid>(m_waitingForRoom)) {
            bool saved = false;
            // The failure held in memory is written: the disk takes records again.
            if (!store.update(
                    id, [](Meeting&) {}, &saved)) {
                m_waitingForRoom.remove(id);
            } else if (saved) {
                qCInfo(Log::session()) << "import: room again; a file the disk refused goes on";
                enqueue(id);
            }
        }
    }
    m_watchingForRoom = false;
}

// --- The decode gate and decoding.

ImportQueue::GateTurn ImportQueue::startDecoding()
{
    if (!m_decodeBusy) {
        m_decodeBusy = true;
        return GateTurn(nullptr);
    }
    auto waiter = std::make_shared<GateWaiter>();
    m_decodeWaiters.append(waiter);
    return GateTurn(waiter);
}

void ImportQueue::finishDecoding()
{
    if (m_decodeWaiters.isEmpty()) {
        m_decodeBusy = false;
        return;
    }
    // The gate passes straight to the next file, which resumes from the event loop.
    const std::shared_ptr<GateWaiter> next = m_decodeWaiters.takeFirst();
    QTimer::singleShot(0, this, [next] {
        if (auto handle = std::exchange(next->handle, {}))
            handle.resume();
    });
}

QCoro::Task<bool> ImportQueue::decode(QUuid id, Meeting record)
{
    QPointer self(this);
    const MeetingStore store = m_work->store();
    if (!record.sourcePath || !QFileInfo(*record.sourcePath).isFile()) {
        fail(id, QString::fromUtf8(sourceGoneSentence));
        co_return false;
    }
    co_await startDecoding();
    if (!self)
        co_return false;
    if (dropIfCancelled(id)) {
        finishDecoding();
        co_return false;
    }
    setStage(id, Stage::of(Case::reading));
    const QString source = *record.sourcePath;
    const QString folder = store.folderURL(id);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String("piece-")) && !QFile::remove(dir.filePath(name)))
            QDir(dir.filePath(name)).removeRecursively();

    const CancelToken token;
    const CancelToken watching;
    auto race = std::make_shared<DecodeRace>();
    m_readings.insert(id, token);
    // Cancelling ends the wait at once, also for a decoder that does not look at its token.
    const int onCancel = token.onCancel(
        [race, self] { postTo(self.data(), [race] { race->finish(std::nullopt, false); }); });
    const double expected = std::max(0.0, record.duration);
    const auto wait = std::chrono::milliseconds(qint64((expected + watchdogGraceSeconds) * 1000));
    watchdog(m_clock, wait, watching, race);
    decodeInto(m_decoder, source, folder, record.hasVideo.value_or(false), token, race);
    if (!race->over)
        co_await race->wake;
    watching.cancel();
    if (!self)
        co_return false;
    (void)onCancel;
    m_readings.remove(id);

    const auto failWith = [&](const AudioImport::Failure& failure) {
        fail(id, failure.message());
        finishDecoding();
        return false;
    };
    if (race->timedOut) {
        token.cancel();
        qCWarning(Log::session()) << "import: a decode did not end in time and was stopped";
        co_return failWith(AudioImport::Failure::unreadable(AudioImport::lowerExtension(source)));
    }
    if (!race->result) {
        finishDecoding();
        co_return false;
    }
    if (!*race->result) {
        const AudioImport::Error& error = race->result->error();
        if (std::holds_alternative<AudioImport::Cancelled>(error)) {
            finishDecoding();
            co_return false;
        }
        if (const auto* failure = std::get_if<AudioImport::Failure>(&error))
            co_return failWith(*failure);
        co_return failWith(AudioImport::Failure::unreadable(AudioImport::lowerExtension(source)));
    }

    const Decoded& decoded = **race->result;
    const double seconds = double(decoded.samples) / 16000.0;
    if (seconds > AudioImport::maxSeconds)
        co_return failWith(AudioImport::Failure::tooLong(seconds));
    const Meeting::Kind kind = record.kind();
    const Meeting::Kind stored
        = kind == Meeting::Kind::voiceMessage && seconds > AudioImport::voiceMessageMaxSeconds
        ? Meeting::Kind::recording
        : kind;
    const std::vector<qint64> ends = stored == Meeting::Kind::voiceMessage
        ? AudioImport::singleCut(decoded.samples)
        : AudioImport::cuts(decoded.levels, decoded.samples, ChunkPolicy::imported());
    store.saveCuts(ends, id);
    store.saveWaveform(MeetingWaveform::bars(decoded.levels, waveformBars), id);
    store.update(id, [&](Meeting& meeting) {
        meeting.setKind(stored);
        meeting.pieceCount = qint64(ends.size());
        meeting.duration = seconds;
    });
    m_work->dropPipeline(id);
    finishDecoding();
    co_return true;
}

// --- Parts.

QCoro::Task<void> ImportQueue::transcribeParts(QUuid id)
{
    QPointer self(this);
    const MeetingStore store = m_work->store();
    const std::optional<Meeting> record = store.load(id);
    if (!record)
        co_return;
    const int total = int(store.loadCuts(id).size());
    const std::vector<MeetingPiece> saved = store.loadPieces(id);
    setStage(id, Stage::transcribing(int(saved.size()), total));
    setParts(id, PartsProgress { total, indicesOf(saved), {}, 17.0 });
    removePieceObserver(id);
    m_pieceObservers.insert(id,
        NotificationCenter::defaultCenter().observe(
            QString::fromLatin1(MeetingStore::meetingPieceDidChange),
            [self, id, total](const QVariant& object) {
                if (!object.canConvert<QUuid>() || object.value<QUuid>() != id)
                    return;
                postTo(self.data(), [self, id, total] {
                    if (self)
                        self->partsSaved(id, total);
                });
            },
            this));
    const int parallel = freeTier() ? 1 : partsAtOnce;
    auto finishing = m_work->finishParts(id, total, attemptsPerPart, parallel, QPointer(this));
    const MeetingPipeline::Summary summary = co_await finishing;
    if (!self)
        co_return;
    auto finish = finishParts(id, *record, summary);
    co_await finish;
}

QCoro::Task<void> ImportQueue::finishParts(
    QUuid id, Meeting record, const MeetingPipeline::Summary& summary)
{
    QPointer self(this);
    const MeetingStore store = m_work->store();
    if (dropIfCancelled(id)) {
        removePieceObserver(id);
        co_return;
    }
    const std::vector<Meeting::Segment> transcript
        = MeetingTranscript::segments(store.loadPieces(id));
    if (!summary.failedPieces.empty()) {
        const QString text = partsFailedSentence(summary, int(store.loadCuts(id).size()));
        store.update(id, [&](Meeting& meeting) { meeting.transcript = transcript; });
        fail(id, text);
        removePieceObserver(id);
        co_return;
    }
    if (record.kind() == Meeting::Kind::voiceMessage) {
        finishVoiceMessage(id, record, transcript);
        co_return;
    }
    std::vector<Meeting::Segment> lines = transcript;
    bool naming = SpeakerNaming::hasGenericLabels(lines);
    if (SpeakerMatch::isNeeded(store.loadPieces(id))) {
        setStage(id, Stage::of(Case::matching));
        auto matching = m_work->matchVoices(id);
        lines = co_await matching;
        if (!self)
            co_return;
        if (dropIfCancelled(id)) {
            removePieceObserver(id);
            co_return;
        }
        naming = SpeakerNaming::hasGenericLabels(lines);
    }
    if (naming) {
        setStage(id, Stage::of(Case::naming));
        auto finding = m_work->findNames(id, lines);
        lines = co_await finding;
        if (!self)
            co_return;
        if (dropIfCancelled(id)) {
            removePieceObserver(id);
            co_return;
        }
    }
    auto writing = writeNotesStep(id, record, std::move(lines));
    co_await writing;
}

QCoro::Task<void> ImportQueue::writeNotesStep(
    QUuid id, Meeting record, std::vector<Meeting::Segment> transcript)
{
    QPointer self(this);
    setStage(id, Stage::of(Case::writing));
    auto writing = m_work->writeNotes(
        id, std::move(transcript), SettingsStore().meetingNotesLanguage(), true);
    co_await writing;
    if (!self)
        co_return;
    // Deleted while its notes were written: whatever the notes wrote back goes too.
    if (!dropIfCancelled(id))
        readyCleanUp(id, record.sourcePath);
    removePieceObserver(id);
}

void ImportQueue::finishVoiceMessage(
    const QUuid& id, const Meeting& record, const std::vector<Meeting::Segment>& transcript)
{
    const MeetingStore store = m_work->store();
    QStringList texts;
    for (const Meeting::Segment& segment : transcript)
        texts << segment.text;
    const std::optional<QString> language = m_work->detectLanguage(texts.join(QLatin1Char(' ')));
    store.update(id, [&](Meeting& meeting) {
        meeting.transcript = transcript;
        meeting.spokenLanguage = language;
        meeting.summary
            = transcript.empty() ? QStringLiteral("No speech was heard in this file.") : QString();
        meeting.status = Meeting::Status::ready();
    });
    store.removeRawTracks(id);
    m_work->send({ MeetingControlling::Event::NotesReady { id } });
    readyCleanUp(id, record.sourcePath);
    removePieceObserver(id);
}

void ImportQueue::readyCleanUp(const QUuid& id, const std::optional<QString>& sourcePath)
{
    const MeetingStore store = m_work->store();
    const std::optional<Meeting> record = store.load(id);
    if (!record || record->status.value != Meeting::Status::Case::ready)
        return;
    removeImportedCopy(sourcePath);
    if (!SettingsStore().transcribeKeepsAudio())
        deleteKeptAudio(store, id);
}

// --- Progress.

void ImportQueue::partStarted(const QUuid& id, int index)
{
    const auto found = m_parts.constFind(id);
    if (found == m_parts.cend() || found->done.contains(index))
        return;
    PartsProgress progress = *found;
    progress.active.insert(index, m_clock.now());
    setParts(id, progress);
}

void ImportQueue::partsSaved(const QUuid& id, int total)
{
    // A notification queued before the file's work ended.
    if (!m_pieceObservers.contains(id))
        return;
    const QSet<int> saved = indicesOf(m_work->store().loadPieces(id));
    // Matching and naming rewrite pieces; the stage shown stays theirs.
    const auto stage = m_stages.constFind(id);
    if (stage == m_stages.cend() || stage->value == Case::transcribing)
        setStage(id, Stage::transcribing(int(saved.size()), total));
    updateParts(id, saved);
}

void ImportQueue::updateParts(const QUuid& id, const QSet<int>& saved)
{
    const auto found = m_parts.constFind(id);
    if (found == m_parts.cend())
        return;
    PartsProgress progress = *found;
    const QDateTime now = m_clock.now();
    for (const int index : saved) {
        const auto active = progress.active.constFind(index);
        if (active == progress.active.cend())
            continue;
        m_took[id].push_back(double(active->msecsTo(now)) / 1000.0);
        progress.active.remove(index);
    }
    if (const auto took = m_took.constFind(id); took != m_took.cend() && !took->empty()) {
        double sum = 0;
        for (const double seconds : *took)
            sum += seconds;
        progress.typical = sum / double(took->size());
    }
    progress.done = saved;
    setParts(id, progress);
}

void ImportQueue::removePieceObserver(const QUuid& id)
{
    const auto found = m_pieceObservers.constFind(id);
    if (found == m_pieceObservers.cend())
        return;
    NotificationCenter::defaultCenter().remove(*found);
    m_pieceObservers.erase(found);
}

// --- Quota messages.

void ImportQueue::handleLimit(const GeminiLimit& limit)
{
    if (limit.freeTier && !freeTier()) {
        GeminiFreeTierMarker::record();
        if (!freeTier() || m_running.isEmpty())
            return;
        if (!m_queue.isEmpty())
            tell(QStringLiteral("free"), QString::fromUtf8(freeTierSentence), 3600);
        return;
    }
    if (m_running.isEmpty())
        return;
    const QString suffix = limit.limit
        ? QStringLiteral(" (%1 requests)").arg(QLocale().toString(*limit.limit))
        : QString();
    switch (limit.kind) {
    case GeminiLimit::Kind::perMinute:
        tell(QStringLiteral("minute"),
            QStringLiteral("Your Gemini key reached its per-minute limit") + suffix
                + QStringLiteral(". Lumavert waits a moment and tries again."),
            120);
        break;
    case GeminiLimit::Kind::perDay:
        tell(QStringLiteral("day"),
            QStringLiteral("Your Gemini key reached today's limit") + suffix
                + QStringLiteral(
                    ". Try again tomorrow, or add billing in AI Studio for higher limits."),
            600);
        break;
    case GeminiLimit::Kind::spendCap:
        tell(QStringLiteral("cap"), NotesFailure::of(NotesFailure::Case::spendCap).message(), 600);
        break;
    }
}

void ImportQueue::tell(const QString& key, const QString& text, double interval)
{
    const QDateTime now = m_clock.now();
    if (const auto told = m_toldAt.constFind(key);
        told != m_toldAt.cend() && double(told->msecsTo(now)) < interval * 1000.0)
        return;
    m_toldAt.insert(key, now);
    if (m_work)
        m_work->send({ MeetingControlling::Event::GeminiLimit { text } });
}

// --- Imported copies.

QString ImportQueue::importsFolder()
{
    return QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("imports"));
}

namespace {

// The path's folders by name, links resolved as far as the path exists; a missing tail is
// taken as written.
QStringList resolvedComponents(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QStringList tail;
    while (!existing.isEmpty() && existing != u'/' && !QFileInfo::exists(existing)) {
        tail.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = existing == u'/' ? existing : QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    return canonical.split(u'/', Qt::SkipEmptyParts) + tail;
}

bool startsWithComponents(const QStringList& path, const QStringList& folder)
{
    return !folder.isEmpty() && path.size() >= folder.size()
        && std::equal(folder.cbegin(), folder.cend(), path.cbegin());
}

} // namespace

bool ImportQueue::isWithin(const QString& path, const QString& folder)
{
    if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(folder))
        return false;
    return startsWithComponents(resolvedComponents(path), resolvedComponents(folder));
}

bool ImportQueue::isImportedCopy(const QString& path, const QString& imports)
{
    if (path.isEmpty() || imports.isEmpty() || !QDir::isAbsolutePath(path)
        || !QDir::isAbsolutePath(imports))
        return false;
    const QStringList file = resolvedComponents(path);
    const QStringList folder = resolvedComponents(imports);
    if (file.size() != folder.size() + 2 || !startsWithComponents(file, folder))
        return false;
    return !QUuid::fromString(file.at(folder.size())).isNull();
}

void ImportQueue::removeImportedCopy(const std::optional<QString>& path)
{
    const QString imports = importsFolder();
    if (!path || !isImportedCopy(*path, imports))
        return;
    const QString folder = QFileInfo(QDir::cleanPath(*path)).path();
    const QFileInfo info(folder);
    // A link in place of the copy's folder is not followed into what it points at.
    if (info.isSymLink() || !info.isDir())
        return;
    const QString real = info.canonicalFilePath();
    // Only a direct child of the imports folder, once more with every link resolved.
    const QStringList parts = resolvedComponents(real);
    const QStringList root = resolvedComponents(imports);
    if (parts.size() != root.size() + 1 || !startsWithComponents(parts, root))
        return;
    QDir(real).removeRecursively();
}

} // namespace lumavert
