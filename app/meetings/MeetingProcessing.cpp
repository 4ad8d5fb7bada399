#include "app/meetings/MeetingController.h"

#include "app/meetings/ImportQueue.h"
#include "app/meetings/MeetingSpeakerWatcher.h"
#include "base/HandOver.h"
#include "core/cloud/GeminiFreeTierMarker.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingRoster.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/SpeakerMatch.h"
#include "core/meetings/SpeakerNaming.h"
#include "platform/Clock.h"
#include "platform/MediaSandbox.h"

#include <QDir>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorofuture.h>

namespace lumavert {

namespace {

using Case = MeetingNotesClient::Failure::Case;

const QString unreadableRecording = QStringLiteral("The recording couldn't be read.");

// Failures whose own sentence tells the user more than a count of parts.
bool keepsItsSentence(const MeetingNotesClient::Failure& failure)
{
    switch (failure.kind) {
    case Case::quota:
    case Case::spendCap:
    case Case::noKey:
    case Case::rejectedKey:
    case Case::busy:
    case Case::offline:
        return true;
    case Case::server:
    case Case::unreadableAnswer:
        return false;
    }
    return false;
}

QString piecesFailedSentence(const MeetingPipeline::Summary& summary, qint64 total)
{
    if (summary.lastFailure && keepsItsSentence(*summary.lastFailure))
        return summary.lastFailure->message();
    return QStringLiteral("Couldn't transcribe %1 of %2 parts. The recording is saved — try again.")
        .arg(qint64(summary.failedPieces.size()))
        .arg(total);
}

} // namespace

std::vector<qint64> MeetingController::legacyEnds(qint64 samples)
{
    MeetingCuts cuts;
    if (samples > legacyPieceSamples)
        for (qint64 end = legacyPieceSamples; end < samples; end += legacyPieceSamples)
            cuts.add(end);
    cuts.add(samples);
    return cuts.ends;
}

int MeetingController::finishingParallel(qint64 left, bool freeTier)
{
    if (left < 4 || freeTier)
        return 1;
    return 4;
}

void MeetingController::processMeeting(const QUuid& id)
{
    startProcessing(id, recordingID() == id);
}

void MeetingController::processStopped(const QUuid& id)
{
    startProcessing(id, true);
}

void MeetingController::startProcessing(const QUuid& id, bool keepPipeline)
{
    std::optional<Meeting> record = m_store.load(id);
    if (!record)
        return;
    if (record->isTranscription()) {
        dropPipeline(id);
        m_services.imports->enqueue(id);
        return;
    }
    if (!keepPipeline)
        dropPipeline(id);
    m_store.holdStatus(id, std::nullopt);
    m_store.update(id, [](Meeting& meeting) { meeting.status = Meeting::Status::processing(); });
    // Started from the event loop, as a task of its own: the caller finishes what it is doing
    // first (a delete that stopped the recording removes the folder before the task looks).
    QTimer::singleShot(
        0, this, [this, record = std::move(*record)]() mutable { notesTask(std::move(record)); });
}

QCoro::Task<bool> MeetingController::convertLegacyRecording(Meeting& meeting)
{
    QPointer self(this);
    const QUuid id = meeting.id;
    const QString folder = m_store.folderURL(id);
    const QString mic = m_store.micCAFURL(id);
    const std::optional<QString> system
        = meeting.includesSystemAudio ? std::optional(m_store.systemCAFURL(id)) : std::nullopt;
    const double offset = meeting.systemOffset.value_or(0);
    auto converting = runInPool([folder, mic, system, offset]() -> std::optional<qint64> {
        const std::shared_ptr<MediaSandbox> sandbox = MediaSandbox::current();
        if (!sandbox)
            return std::nullopt;
        // Behind the user's own work; the pool's thread gets its priority back afterwards.
        QThread* thread = QThread::currentThread();
        const QThread::Priority priority = thread->priority() == QThread::InheritPriority
            ? QThread::NormalPriority
            : thread->priority();
        thread->setPriority(QThread::LowPriority);
        const auto written = MeetingCapture::writeTracks(*sandbox, folder, mic, system, offset);
        thread->setPriority(priority);
        return written ? std::optional(*written) : std::nullopt;
    });
    const std::optional<qint64> samples = co_await converting;
    if (!self)
        co_return false;
    if (m_deleted.contains(id)) {
        // The decoder made the folder again for its tracks.
        QDir(folder).removeRecursively();
        co_return false;
    }
    if (!samples || *samples < 1) {
        m_store.update(id,
            [](Meeting& record) { record.status = Meeting::Status::failed(unreadableRecording); });
        co_return false;
    }
    const std::vector<qint64> ends = legacyEnds(*samples);
    m_store.saveCuts(ends, id);
    if (auto updated
        = m_store.update(id, [&](Meeting& record) { record.pieceCount = qint64(ends.size()); }))
        meeting = std::move(*updated);
    co_return true;
}

bool MeetingController::cutsReachRecording(const QUuid& meeting)
{
    MeetingCuts cuts { m_store.loadCuts(meeting) };
    // Within a second of the last cut there is nothing left to cover.
    if (!cuts.add(MeetingCapture::recordedSamples(m_store.folderURL(meeting))))
        return true;
    return m_store.saveCuts(cuts.ends, meeting);
}

bool MeetingController::piecesCoverRecording(const QUuid& meeting) const
{
    const qint64 recorded = MeetingCapture::recordedSamples(m_store.folderURL(meeting));
    if (recorded == 0)
        return true;
    const std::vector<qint64> ends = m_store.loadCuts(meeting);
    const qint64 reached = ends.empty() ? 0 : ends.back();
    return recorded - reached < MeetingCuts::minimumGap
        && m_store.loadPieces(meeting).size() == ends.size();
}

QCoro::Task<void> MeetingController::notesTask(Meeting meeting)
{
    QPointer self(this);
    const QUuid id = meeting.id;
    // Deleted since it was handed in: nothing is left to process.
    if (m_deleted.contains(id) || !m_store.load(id))
        co_return;
    if (!meeting.pieceCount) {
        const bool converted = co_await convertLegacyRecording(meeting);
        if (!self || !converted)
            co_return;
    }
    // Audio past the last stored cut (the stop's cut not saved, or never a cut at all) is a
    // piece of its own: notes written without it would let its tracks go.
    if (!cutsReachRecording(id)) {
        failUnsaved(id);
        co_return;
    }
    const std::shared_ptr<MeetingPipeline> pipeline = this->pipeline(meeting);
    const qint64 total = qint64(m_store.loadCuts(id).size());
    const qint64 left = total - qint64(m_store.loadPieces(id).size());
    const int parallel = finishingParallel(left, left >= 4 && GeminiFreeTierMarker::isFresh());
    auto finishing = pipeline->finish(int(total), 2, parallel);
    const MeetingPipeline::Summary summary = co_await finishing;
    if (!self || m_deleted.contains(id))
        co_return;
    const std::vector<Meeting::Segment> transcript
        = MeetingTranscript::segments(m_store.loadPieces(id));
    if (!summary.failedPieces.empty()) {
        const QString message = piecesFailedSentence(summary, total);
        bool saved = false;
        if (!m_store.update(
                id,
                [&](Meeting& record) {
                    record.transcript = transcript;
                    record.status = Meeting::Status::failed(message);
                },
                &saved))
            co_return;
        if (!saved) {
            failUnsaved(id);
            co_return;
        }
        send({ Event::NotesFailed { id, message } });
        co_return;
    }

    const std::shared_ptr<MeetingNotesClient> client = makeNotesClient();
    const QStringList people = MeetingSpeakerWatcher::peopleNames(meeting, m_store);
    const QSet<QString> seen = MeetingSpeakerWatcher::callNames(meeting, m_store);
    std::vector<Meeting::Segment> segments = transcript;
    if (SpeakerMatch::isNeeded(m_store.loadPieces(id), seen)) {
        m_services.imports->setStage(
            id, ImportQueue::Stage::of(ImportQueue::Stage::Case::matching));
        auto matching = MeetingSpeakerWatcher::matchVoices(id, m_store, seen, *client, m_clock);
        segments = co_await matching;
        if (!self)
            co_return;
    }
    if (meeting.includesSystemAudio) {
        if (const auto roster = m_store.roster(id))
            segments = roster->nameSpeakers(std::move(segments), meeting.duration);
        segments = MeetingText::nameLoneSpeaker(
            std::move(segments), meeting.attendees.value_or(QStringList()));
    }
    if (SpeakerNaming::hasGenericLabels(segments)) {
        m_services.imports->setStage(id, ImportQueue::Stage::of(ImportQueue::Stage::Case::naming));
        auto naming
            = MeetingSpeakerWatcher::findNames(id, segments, m_store, people, *client, m_clock);
        segments = co_await naming;
        if (!self)
            co_return;
    }
    m_services.imports->setStage(id, std::nullopt);
    if (m_deleted.contains(id))
        co_return;
    auto writing
        = writeNotes(id, std::move(segments), SettingsStore().meetingNotesLanguage(), false);
    co_await writing;
}

} // namespace lumavert
