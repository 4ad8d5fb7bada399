#include "app/transcribe/TranscribeStage.h"

#include "app/pill/TextDirection.h"
#include "app/transcribe/PlayerBar.h"
#include "app/transcribe/TranscriptPlayer.h"
#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/Clock.h"

#include <QThread>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace lumavert {

using Case = ImportQueue::Stage::Case;

TranscribeStage::TranscribeStage(
    Meeting meeting, MeetingStore store, ImportQueue& queue, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_meeting(std::move(meeting))
    , m_store(std::move(store))
    , m_queue(&queue)
    , m_clock(clock)
{
    m_lastStage = currentStage();
    connect(&queue, &ImportQueue::stagesChanged, this, &TranscribeStage::queueChanged);
    connect(&queue, &ImportQueue::partsChanged, this, &TranscribeStage::changed);
    // Pieces are saved off the main thread too; the stage handles them on its own.
    m_pieceObserver = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingPieceDidChange),
        [self = QPointer(this)](const QVariant& object) {
            if (object.metaType() != QMetaType::fromType<QUuid>())
                return;
            const QUuid id = object.value<QUuid>();
            if (!self)
                return;
            runOn(self.data(), [self, id] {
                if (self && self->m_appeared && id == self->m_meeting.id)
                    self->catchUp();
            });
        },
        this);
}

TranscribeStage::~TranscribeStage()
{
    NotificationCenter::defaultCenter().remove(m_pieceObserver);
    if (m_turn)
        m_turn->cancel();
}

void TranscribeStage::setMeeting(const Meeting& meeting)
{
    if (meeting == m_meeting)
        return;
    m_meeting = meeting;
    emit changed();
}

void TranscribeStage::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    catchUp();
    markAfterStart();
    emit changed();
}

void TranscribeStage::disappear()
{
    m_appeared = false;
    if (m_turn) {
        m_turn->cancel();
        m_turn.reset();
        emit changed();
    }
}

void TranscribeStage::tick()
{
    emit changed();
}

void TranscribeStage::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    m_finished = finished;
    emit changed();
}

void TranscribeStage::setSweeping(bool sweeping)
{
    if (sweeping == m_sweeping)
        return;
    m_sweeping = sweeping;
    emit changed();
}

std::optional<TranscribeStage::Stage> TranscribeStage::currentStage() const
{
    if (!m_queue)
        return std::nullopt;
    const auto it = m_queue->stages().constFind(m_meeting.id);
    if (it == m_queue->stages().constEnd())
        return std::nullopt;
    return *it;
}

TranscribeStage::Phase TranscribeStage::phase() const
{
    return phaseOf(m_finished, m_sweeping, currentStage(), m_meeting.pieceCount);
}

QString TranscribeStage::phaseName() const
{
    switch (phase()) {
    case Phase::reading:
        return QStringLiteral("reading");
    case Phase::transcribing:
        return QStringLiteral("transcribing");
    case Phase::writing:
        return QStringLiteral("writing");
    case Phase::sweeping:
        return QStringLiteral("sweeping");
    case Phase::finished:
        return QStringLiteral("finished");
    }
    return {};
}

QString TranscribeStage::stepTitle() const
{
    return stepTitleOf(currentStage(), phase(), m_meeting.hasVideo);
}

std::optional<double> TranscribeStage::timeLeft(const QDateTime& at) const
{
    const std::optional<Stage> stage = currentStage();
    std::optional<ImportQueue::PartsProgress> parts;
    if (m_queue) {
        const auto it = m_queue->parts().constFind(m_meeting.id);
        if (it != m_queue->parts().constEnd())
            parts = *it;
    }
    const int done = stage && stage->value == Case::transcribing ? progress().done : 0;
    return timeLeftOf(m_meeting, stage, done, parts, m_afterStart, at);
}

QString TranscribeStage::timeLeftNow() const
{
    const std::optional<double> left = timeLeft(m_clock.now());
    return left ? timeLeftText(*left) : QString();
}

bool TranscribeStage::showsNotesCard() const
{
    return m_waiting.empty() && !m_turn && m_lastQueued >= cutCount() - 1;
}

QString TranscribeStage::content() const
{
    if (m_finished)
        return QStringLiteral("playback");
    const Phase p = phase();
    if ((p == Phase::writing || p == Phase::sweeping) && showsNotesCard())
        return QStringLiteral("notes");
    return QStringLiteral("lines");
}

QString TranscribeStage::notesStep() const
{
    return notesStepOf(currentStage());
}

RecordingWaveform::Progress TranscribeStage::progress() const
{
    if (!m_queue)
        return progressOf(m_meeting, m_store, std::nullopt);
    return progress(m_meeting, m_store, *m_queue);
}

QVariantList TranscribeStage::progressActive() const
{
    QVariantList out;
    for (const QDateTime& start : progress().active)
        out.append(start);
    return out;
}

QVariantList TranscribeStage::shownLines() const
{
    QVariantList out;
    if (!m_shown)
        return out;
    for (const Meeting::Segment& line : lines(*m_shown)) {
        out.append(QVariantMap {
            { QStringLiteral("time"), PlayerBar::timeText(line.start.value_or(0)) },
            { QStringLiteral("speaker"), line.speaker },
            { QStringLiteral("text"), line.text },
            { QStringLiteral("rightToLeft"), TextDirection::isRightToLeft(line.text) },
        });
    }
    return out;
}

QStringList TranscribeStage::shownSpeakers() const
{
    return m_shown ? MeetingTranscript::speakers(m_shown->segments) : QStringList();
}

TranscribeStage::Phase TranscribeStage::phaseOf(bool finished, bool sweeping,
    const std::optional<Stage>& stage, const std::optional<qint64>& pieceCount)
{
    if (finished)
        return Phase::finished;
    if (sweeping)
        return Phase::sweeping;
    if (!stage)
        return pieceCount ? Phase::writing : Phase::reading;
    switch (stage->value) {
    case Case::transcribing:
        return Phase::transcribing;
    case Case::waiting:
    case Case::reading:
        return Phase::reading;
    case Case::matching:
    case Case::naming:
    case Case::writing:
        return Phase::writing;
    }
    return Phase::reading;
}

QString TranscribeStage::stepTitleOf(
    const std::optional<Stage>& stage, Phase phase, const std::optional<bool>& hasVideo)
{
    if (!stage) {
        return phase == Phase::reading ? QStringLiteral("Reading the file")
                                       : QStringLiteral("Writing notes");
    }
    switch (stage->value) {
    case Case::transcribing:
        return QStringLiteral("Transcribing");
    case Case::waiting:
        return QStringLiteral("Waiting for the file before it");
    case Case::reading:
        return hasVideo.value_or(false) ? QStringLiteral("Taking the audio out of the video")
                                        : QStringLiteral("Reading the file");
    case Case::matching:
        return QStringLiteral("Matching the voices");
    case Case::naming:
        return QStringLiteral("Finding names");
    case Case::writing:
        return QStringLiteral("Writing notes");
    }
    return {};
}

QString TranscribeStage::notesStepOf(const std::optional<Stage>& stage)
{
    if (stage && stage->value == Case::matching)
        return QStringLiteral("Matching the voices");
    if (stage && stage->value == Case::naming)
        return QStringLiteral("Finding names");
    return QStringLiteral("Writing the summary, key points and next steps");
}

std::optional<double> TranscribeStage::timeLeftOf(const Meeting& meeting,
    const std::optional<Stage>& stage, int doneParts,
    const std::optional<ImportQueue::PartsProgress>& parts,
    const std::optional<QDateTime>& afterStart, const QDateTime& at)
{
    if (!stage || stage->value == Case::waiting || stage->value == Case::reading)
        return std::nullopt;
    // The steps after transcription: 45 s and 0.3 s per minute of audio.
    const double base = meeting.duration / 60 * 0.3 + 45;
    if (stage->value == Case::transcribing) {
        const int remaining = std::max(stage->total - doneParts, 0);
        const double typical = parts ? parts->typical : defaultTypical;
        // Parts go four at a time.
        return std::ceil(remaining / double(ImportQueue::partsAtOnce)) * typical + base;
    }
    const double elapsed = afterStart ? afterStart->msecsTo(at) / 1000.0 : 0;
    return base - elapsed;
}

QString TranscribeStage::timeLeftText(double seconds)
{
    if (seconds >= 90)
        return QStringLiteral("About %1 min left").arg(qint64(std::ceil(seconds / 60)));
    if (seconds >= 55)
        return QStringLiteral("About a minute left");
    if (seconds >= 15)
        return QStringLiteral("Less than a minute left");
    return QStringLiteral("Almost done");
}

RecordingWaveform::Progress TranscribeStage::progress(
    const Meeting& meeting, const MeetingStore& store, const ImportQueue& queue)
{
    const auto it = queue.parts().constFind(meeting.id);
    return progressOf(
        meeting, store, it != queue.parts().constEnd() ? std::optional(*it) : std::nullopt);
}

RecordingWaveform::Progress TranscribeStage::progressOf(const Meeting& meeting,
    const MeetingStore& store, const std::optional<ImportQueue::PartsProgress>& parts)
{
    RecordingWaveform::Progress out;
    out.total = std::max<int>(1, int(store.loadCuts(meeting.id).size()));
    if (parts) {
        out.done = int(parts->done.size());
        // In part order, so that the same state always draws the same way.
        QList<int> indices = parts->active.keys();
        std::sort(indices.begin(), indices.end());
        for (const int index : indices)
            out.active.push_back(parts->active.value(index));
        out.typical = parts->typical;
        return out;
    }
    for (int i = 0; i < out.total; ++i) {
        if (store.loadPiece(meeting.id, i))
            ++out.done;
    }
    out.typical = defaultTypical;
    return out;
}

std::vector<Meeting::Segment> TranscribeStage::lines(const MeetingPiece& piece)
{
    std::vector<Meeting::Segment> out;
    out.reserve(piece.segments.size());
    for (const Meeting::Segment& segment : piece.segments)
        out.push_back({ segment.speaker, segment.text, piece.start + segment.start.value_or(0) });
    return out;
}

QString TranscribeStage::speedText(double rate)
{
    return PlayerBar::speedLabel(float(rate));
}

void TranscribeStage::catchUp()
{
    qint64 i = m_lastQueued + 1;
    while (true) {
        if (i >= cutCount())
            break;
        const std::optional<MeetingPiece> piece = m_store.loadPiece(m_meeting.id, i);
        // An unreadable piece stops here; the next notification starts here again.
        if (!piece)
            break;
        if (!piece->segments.empty())
            m_waiting.push_back(i);
        m_lastQueued = i;
        ++i;
    }
    if (!m_turn)
        revealNext();
    else
        emit changed();
}

void TranscribeStage::revealNext()
{
    if (m_waiting.empty()) {
        m_turn.reset();
        emit changed();
        return;
    }
    const qint64 index = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    std::optional<MeetingPiece> piece = m_store.loadPiece(m_meeting.id, index);
    if (!piece) {
        m_turn.reset();
        emit changed();
        return;
    }
    m_shown = std::move(piece);
    const double dwell
        = m_waiting.size() >= std::size_t(backlog) ? backlogDwellSeconds : dwellSeconds;
    const CancelToken turn;
    m_turn = turn;
    emit shownChanged();
    emit changed();
    [](QPointer<TranscribeStage> self, Clock& clock, CancelToken token,
        double seconds) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(
            std::chrono::milliseconds(qint64(std::llround(seconds * 1000))), token);
        if (!slept || token.isCancelled() || !self)
            co_return;
        self->revealNext();
    }(QPointer(this), m_clock, turn, dwell);
}

void TranscribeStage::markAfterStart()
{
    const std::optional<Stage> stage = currentStage();
    if (!stage)
        return;
    const bool after = stage->value == Case::matching || stage->value == Case::naming
        || stage->value == Case::writing;
    if (after && !m_afterStart)
        m_afterStart = m_clock.now();
}

void TranscribeStage::queueChanged()
{
    const std::optional<Stage> stage = currentStage();
    if (stage != m_lastStage) {
        m_lastStage = stage;
        if (m_appeared)
            markAfterStart();
    }
    emit changed();
}

qint64 TranscribeStage::cutCount() const
{
    return qint64(m_store.loadCuts(m_meeting.id).size());
}

} // namespace lumavert
