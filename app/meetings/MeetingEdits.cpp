#include "app/meetings/MeetingController.h"

#include "app/meetings/ImportQueue.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingCatchUp.h"
#include "core/meetings/MeetingLibrary.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingText.h"
#include "platform/Clock.h"

#include <QPointer>

#include <chrono>

namespace lumavert {

namespace {

const QString nothingSaid = QStringLiteral("Nothing was said in the last few minutes.");
const QString catchUpFailed = QStringLiteral("Couldn't catch you up. Try again.");

QStringList catchUpModels()
{
    return { QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.5-flash-lite") };
}

struct CatchUpJob
{
    QUuid meeting;
    // The piece cut for it, transcribed before the transcript is read.
    std::optional<qint64> cut;
    std::shared_ptr<MeetingPipeline> pipeline;
    MeetingCatchUp::Window span;
};

} // namespace

void MeetingController::requestCatchUp()
{
    if (m_demo) {
        demoCatchUp(*m_demo);
        return;
    }
    if (!m_phase.isRecording() || !m_capture)
        return;
    const QUuid id = *m_phase.meeting;
    if (m_catchUp.value == CatchUp::Case::working)
        return;
    const std::optional<Meeting> record = m_store.load(id);
    if (!record)
        return;
    setCatchUp(CatchUp::working());
    const double now = m_capture->elapsed();
    const MeetingCatchUp::Window window = MeetingCatchUp::window(m_lastCatchUpAt, now);
    std::optional<qint64> cut;
    if (now - m_pieceStartedAt >= catchUpCutAfter)
        cut = cutPiece(id, m_capture->samplePosition());
    const std::shared_ptr<MeetingPipeline> pipeline = this->pipeline(*record);

    [](QPointer<MeetingController> self, CatchUpJob job) -> QCoro::Task<void> {
        if (job.cut) {
            const CancelToken lifetime = self->m_lifetime;
            auto waiting = self->m_clock.sleep(catchUpPieceWait, lifetime);
            (void)co_await waiting;
            if (!self || lifetime.isCancelled())
                co_return;
            auto transcribing = job.pipeline->enqueuePiece(*job.cut);
            (void)co_await transcribing;
            if (!self)
                co_return;
        }
        const std::vector<CaptionMerger::Line> captions
            = self->m_live ? self->m_live->captions : std::vector<CaptionMerger::Line>();
        const std::vector<Meeting::Segment> segments
            = MeetingTranscript::assemble(self->m_store.loadPieces(job.meeting), captions);
        const std::optional<QString> prompt
            = MeetingCatchUp::prompt(segments, SettingsStore().meetingNotesLanguage(), job.span);
        if (!prompt) {
            self->setCatchUp(CatchUp::failed(self->m_livePaused.value_or(nothingSaid)));
            co_return;
        }
        const std::shared_ptr<MeetingNotesClient> client = self->makeNotesClient();
        auto asking = client->generateText(
            *prompt, std::nullopt, catchUpTimeout, catchUpModels(), QStringLiteral("low"));
        const MeetingNotesClient::Result<QString> answer = co_await asking;
        if (!self)
            co_return;
        if (!answer) {
            self->setCatchUp(CatchUp::failed(
                answer.error().failure ? answer.error().failure->message() : catchUpFailed));
            co_return;
        }
        self->setCatchUp(CatchUp::answer(
            MeetingText::bulletLines(answer->trimmed()), job.span.lower, job.span.upper));
        self->m_lastCatchUpAt = job.span.upper;
    }(QPointer(this), CatchUpJob { id, cut, pipeline, window });
}

void MeetingController::rewriteNotes(const QUuid& id, const std::optional<QString>& language)
{
    std::optional<Meeting> record = m_store.load(id);
    if (!record || m_rewriting.contains(id))
        return;
    insertInto(m_rewriting, id, &MeetingController::rewritingChanged);
    const std::optional<QString> chosen = language ? language
        : record->notesLanguage                    ? record->notesLanguage
                                                   : SettingsStore().meetingNotesLanguage();
    [](QPointer<MeetingController> self, QUuid meeting, std::vector<Meeting::Segment> transcript,
        std::optional<QString> notesLanguage) -> QCoro::Task<void> {
        auto writing
            = self->writeNotes(meeting, std::move(transcript), std::move(notesLanguage), false);
        co_await writing;
        if (self)
            self->removeFrom(self->m_rewriting, meeting, &MeetingController::rewritingChanged);
    }(QPointer(this), id, std::move(record->transcript), chosen);
}

void MeetingController::renameSpeaker(const QUuid& id, const QString& from, const QString& to)
{
    // What the notes writer still writes was made before this rename.
    if (m_rewriting.contains(id) || m_reviewing.contains(id) || m_writingTopics.contains(id))
        m_renamedWhileReviewing[id].emplace_back(from, to);
    m_store.update(id, [&](Meeting& meeting) {
        if (auto renamed = MeetingText::renameSpeaker(meeting, from, to))
            meeting = std::move(*renamed);
    });
}

void MeetingController::editTranscriptLine(const QUuid& id, int index, const QString& text)
{
    m_store.update(id, [&](Meeting& meeting) {
        meeting = MeetingText::editLine(std::move(meeting), index, text);
    });
}

void MeetingController::renameMeeting(const QUuid& id, const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    m_store.update(id, [&](Meeting& meeting) {
        meeting.title = trimmed;
        meeting.calendarTitle.reset();
        meeting.titleIsUser = true;
    });
}

void MeetingController::deleteMeeting(const QUuid& id)
{
    const std::optional<Meeting> record = m_store.load(id);
    const std::optional<QString> source = record ? record->sourcePath : std::nullopt;
    m_deleted.insert(id);
    // A recording writes into its folder until it stops.
    if (recordingID() == id)
        stop();
    m_services.imports->cancel(id);
    dropPipeline(id);
    m_store.remove(id);
    m_services.imports->removeImportedCopy(source);
}

} // namespace lumavert
