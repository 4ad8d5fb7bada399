#include "app/meetings/MeetingController.h"

#include "app/meetings/CaptionsSavingNote.h"

#include "base/Log.h"
#include "core/foundation/DictionaryStore.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingRoster.h"
#include "core/meetings/MeetingText.h"
#include "platform/Clock.h"

#include <QPointer>

namespace lumavert {

namespace {

using Segments = std::vector<Meeting::Segment>;
using Renames = std::vector<std::pair<QString, QString>>;
using TextAnswer = MeetingNotesClient::Result<QString>;

const QString noSpeechSummary = QStringLiteral("No speech was heard in this recording.");
const QString notesFailedText = QStringLiteral("Couldn't write the notes. Try again.");

Meeting withRenames(Meeting meeting, const Renames& renames)
{
    for (const auto& [from, to] : renames)
        if (auto renamed = MeetingText::renameSpeaker(meeting, from, to))
            meeting = std::move(*renamed);
    return meeting;
}

// The invited first, in their order, then whoever else the call window showed.
QStringList notesPeople(const Meeting& record, const std::optional<MeetingRoster>& roster)
{
    QStringList people = record.attendees.value_or(QStringList());
    if (roster)
        for (const QString& person : roster->people)
            if (!people.contains(person))
                people << person;
    return people;
}

bool isReady(const Meeting& meeting)
{
    return meeting.status.value == Meeting::Status::Case::ready;
}

// What the later steps of one notes run carry on with.
struct NotesCompletion
{
    std::shared_ptr<MeetingNotesClient> client;
    QUuid meeting;
    Segments segments;
    std::optional<QString> language;
    QCoro::Task<TextAnswer> discussion;
    QString mainAnswer;
    MeetingNotes::Result notes;
};

} // namespace

QCoro::Task<void> MeetingController::writeNotes(
    QUuid id, Segments segments, std::optional<QString> language, bool background)
{
    QPointer self(this);
    const std::optional<Meeting> record = m_store.load(id);
    if (!record)
        co_return;
    const std::optional<MeetingRoster> roster = m_store.roster(id);
    // A rewrite keeps the names the meeting has now.
    if (!isReady(*record) && record->includesSystemAudio) {
        if (roster)
            segments = roster->nameSpeakers(std::move(segments), record->duration);
        segments = MeetingText::nameLoneSpeaker(
            std::move(segments), record->attendees.value_or(QStringList()));
    }

    if (segments.empty()) {
        bool saved = false;
        m_store.update(
            id,
            [](Meeting& meeting) {
                meeting.transcript.clear();
                meeting.summary = noSpeechSummary;
                meeting.actionItems.clear();
                meeting.keyPoints = QStringList();
                meeting.decisions.reset();
                meeting.openQuestions.reset();
                meeting.topics.reset();
                meeting.status = Meeting::Status::ready();
            },
            &saved);
        if (!saved) {
            failUnsaved(id);
            co_return;
        }
        if (piecesCoverRecording(id))
            m_store.removeRawTracks(id);
        send({ Event::NotesReady { id } });
        co_return;
    }

    const std::shared_ptr<MeetingNotesClient> client = makeNotesClient();
    const QStringList people = notesPeople(*record, roster);
    const QStringList vocabulary
        = DictionaryStore::vocabularyTerms(vocabularyBudget, m_clock.now());
    const MyNotes myNotes = m_store.loadMyNotes(id);
    const int minutes = int(record->duration / 60);
    const CancelToken discussionCancel;
    QCoro::Task<TextAnswer> discussion = client->notesPart(MeetingNotes::Part::topics, segments,
        myNotes, language, vocabulary, people, minutes, discussionCancel);
    auto mainAsked = client->notesPart(
        MeetingNotes::Part::main, segments, myNotes, language, vocabulary, people, minutes);
    const TextAnswer main = co_await mainAsked;

    std::optional<MeetingNotes::Result> notes;
    std::optional<QString> failure;
    if (!main)
        failure = main.error().failure ? main.error().failure->message() : notesFailedText;
    else if (!(notes = MeetingNotes::parse(*main)))
        failure
            = MeetingNotesClient::Failure::of(MeetingNotesClient::Failure::Case::unreadableAnswer)
                  .message();
    if (failure) {
        discussionCancel.cancel();
        if (self) {
            m_renamedWhileReviewing.remove(id);
            removeFrom(m_writingTopics, id, &MeetingController::writingTopicsChanged);
            m_store.update(id, [&](Meeting& meeting) {
                if (meeting.transcript.empty())
                    meeting.transcript = segments;
                if (!isReady(meeting))
                    meeting.status = Meeting::Status::failed(*failure);
            });
            send({ Event::NotesFailed { id, *failure } });
        }
        // The client lives until its last request has ended.
        (void)co_await discussion;
        co_return;
    }
    if (!self) {
        (void)co_await discussion;
        co_return;
    }

    insertInto(m_writingTopics, id, &MeetingController::writingTopicsChanged);
    const Renames renamedSoFar = m_renamedWhileReviewing.value(id);
    Meeting written;
    written.transcript = segments;
    written = withRenames(std::move(written), renamedSoFar);
    bool saved = false;
    const std::optional<Meeting> stored = m_store.update(
        id,
        [&](Meeting& meeting) {
            if (!isReady(meeting))
                meeting.transcript = segments;
            if (!meeting.titleIsUser.value_or(false))
                meeting.title = meeting.calendarTitle ? *meeting.calendarTitle : notes->title;
            meeting = MeetingText::applyNotes(std::move(meeting), *notes);
            meeting = withRenames(std::move(meeting), renamedSoFar);
            meeting.notesLanguage = language;
            // A line corrected while they were written leaves them older than the transcript.
            if (meeting.transcript == written.transcript)
                meeting.notesOutdated.reset();
            meeting.status = Meeting::Status::ready();
        },
        &saved);
    if (!saved) {
        discussionCancel.cancel();
        removeFrom(m_writingTopics, id, &MeetingController::writingTopicsChanged);
        failUnsaved(id);
        (void)co_await discussion;
        co_return;
    }
    CaptionsSavingNote::recordSaving(id, m_store, stored ? stored->duration : record->duration);
    if (piecesCoverRecording(id))
        m_store.removeRawTracks(id);
    send({ Event::NotesReady { id } });

    // The discussion half and the review, after the main half is stored; a lambda of this
    // member, so that it reaches the controller's state through `owner`.
    const auto completeNotes
        = [](QPointer<MeetingController> owner, NotesCompletion job) -> QCoro::Task<void> {
        const TextAnswer topics = co_await job.discussion;
        if (!owner)
            co_return;
        std::optional<MeetingNotes::Result> merged;
        if (topics)
            if (const auto json = MeetingNotes::mergeSplitAnswers(job.mainAnswer, *topics))
                merged = MeetingNotes::parse(*json);
        if (merged) {
            const Renames renames = owner->m_renamedWhileReviewing.value(job.meeting);
            owner->m_store.update(job.meeting, [&](Meeting& meeting) {
                Meeting scratch;
                scratch.topics = merged->topics;
                scratch = withRenames(std::move(scratch), renames);
                meeting.topics = scratch.topics;
            });
            job.notes = std::move(*merged);
        } else {
            qCCritical(Log::session(),
                "notes: the discussion half didn't come back; the notes stand without it");
        }
        owner->removeFrom(
            owner->m_writingTopics, job.meeting, &MeetingController::writingTopicsChanged);

        owner->insertInto(owner->m_reviewing, job.meeting, &MeetingController::reviewingChanged);
        auto reviewing = job.client->reviewNotes(job.notes, job.segments, job.language);
        const MeetingNotesClient::Result<MeetingNotes::Result> reviewed = co_await reviewing;
        if (!owner)
            co_return;
        if (reviewed) {
            const Renames renames = owner->m_renamedWhileReviewing.value(job.meeting);
            Meeting sent;
            sent.transcript = job.segments;
            sent.summary = job.notes.summary;
            sent.actionItems = job.notes.actionItems;
            sent = withRenames(std::move(sent), renames);
            owner->m_store.update(job.meeting, [&](Meeting& meeting) {
                // The user's own edits since the review started win.
                if (meeting.transcript != sent.transcript || meeting.summary != sent.summary
                    || meeting.actionItems != sent.actionItems)
                    return;
                if (!meeting.titleIsUser.value_or(false) && !meeting.calendarTitle
                    && meeting.title == job.notes.title)
                    meeting.title = reviewed->title;
                meeting = MeetingText::applyNotes(std::move(meeting), *reviewed);
                meeting = withRenames(std::move(meeting), renames);
            });
        }
        owner->removeFrom(owner->m_reviewing, job.meeting, &MeetingController::reviewingChanged);
        owner->m_renamedWhileReviewing.remove(job.meeting);
    };
    auto completing = completeNotes(self,
        NotesCompletion { client, id, std::move(segments), language, std::move(discussion), *main,
            std::move(*notes) });
    if (background)
        co_return;
    co_await completing;
}

} // namespace lumavert
