#include "tests/app/meetings/MeetingWorkFixture.h"

#include "platform/UserDefaults.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FullDisk.h"

namespace lumavert::test {
namespace {

class MeetingNotesWritingTest : public MeetingWorkTest
{
protected:
    // Starts the writing; `written` turns true when the call returns.
    void write(const QUuid& id, Segments segments, std::optional<QString> language = std::nullopt,
        bool background = false)
    {
        written = false;
        running = [](QCoro::Task<void> task, bool& flag) -> QCoro::Task<void> {
            co_await task;
            flag = true;
        }(controller->writeNotes(id, std::move(segments), std::move(language), background),
                                                             written);
    }
    const NotesScript::Call* lastCall(Kind kind) const
    {
        for (auto it = script.calls.rbegin(); it != script.calls.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    bool written = false;
    QCoro::Task<void> running;
    const Segments talk { line(QStringLiteral("Ana"), QStringLiteral("Ben, can you send it?"), 3),
        line(QStringLiteral("Ben"), QStringLiteral("I will."), 8) };
};

TEST_F(MeetingNotesWritingTest, NoSpeechIsReadyAtOnceWithoutARequest)
{
    const QUuid id = recorded(0);
    write(id, {});
    ASSERT_TRUE(settle([&] { return written; }));
    const Meeting meeting = stored(id);
    EXPECT_EQ(meeting.summary, QStringLiteral("No speech was heard in this recording."));
    EXPECT_EQ(meeting.keyPoints, QStringList()) << "present and empty";
    EXPECT_EQ(meeting.decisions, std::nullopt);
    EXPECT_EQ(meeting.openQuestions, std::nullopt);
    EXPECT_EQ(meeting.topics, std::nullopt);
    EXPECT_EQ(meeting.status, Meeting::Status::ready());
    EXPECT_FALSE(store.hasRawAudio(id));
    EXPECT_EQ(count(id, true), 1);
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(MeetingNotesWritingTest, TheRawTracksGoOnlyOnceTheirPiecesAndTheReadyRecordAreStored)
{
    const QString noRoom = QStringLiteral("There isn't enough free space on this computer to "
                                          "finish this meeting. The recording is saved.");
    struct Row
    {
        const char* what;
        bool speech;
        bool pieceStored;
        bool fullDisk;
        bool ready;
        bool kept;
    };
    const std::vector<Row> rows {
        { "no speech, all stored", false, true, false, true, false },
        { "notes, all stored", true, true, false, true, false },
        { "notes, their piece missing", true, false, false, true, true },
        { "no speech, no room", false, true, true, false, true },
        { "notes, no room", true, true, true, false, true },
    };
    for (const Row& row : rows) {
        const QUuid id = recorded(1);
        QFile mic(store.fileURL(id, QStringLiteral("mic.raw")));
        ASSERT_TRUE(mic.open(QIODevice::WriteOnly));
        ASSERT_EQ(mic.write(QByteArray(10 * 16000 * 2, '\x10')), 10 * 16000 * 2);
        mic.close();
        if (row.pieceStored) {
            ASSERT_TRUE(store.savePiece({ 0, 0, 10, row.speech ? talk : Segments {}, {} }, id));
        }
        std::optional<FullDisk> full;
        if (row.fullDisk) {
            ASSERT_TRUE(full.emplace().isFull());
        }
        write(id, row.speech ? talk : Segments {});
        ASSERT_TRUE(settle([&] { return written; })) << row.what;
        full.reset();
        EXPECT_EQ(count(id, true), row.ready ? 1 : 0) << row.what;
        EXPECT_EQ(store.hasRawAudio(id), row.kept) << row.what;
        if (row.ready)
            continue;
        EXPECT_EQ(failedWith(id), noRoom) << row.what;
        for (const Meeting& meeting : controller->meetings()) {
            if (meeting.id == id) {
                EXPECT_EQ(meeting.status, Meeting::Status::failed(noRoom)) << row.what;
            }
        }
    }
}

TEST_F(MeetingNotesWritingTest, TheNotesTakeTheirTitleTranscriptAndNamesByTheRecordsState)
{
    struct Row
    {
        const char* what;
        std::optional<QString> calendarTitle;
        bool titleIsUser;
        bool rewrite;
        QString title;
        // The one other voice's label afterwards.
        QString speaker;
    };
    const std::vector<Row> rows {
        { "first writing", std::nullopt, false, false, QStringLiteral("Model title"),
            QStringLiteral("Cleo") },
        { "calendar title", QStringLiteral("Weekly sync"), false, false,
            QStringLiteral("Weekly sync"), QStringLiteral("Cleo") },
        { "the user's title", QStringLiteral("Weekly sync"), true, false, QStringLiteral("Mine"),
            QStringLiteral("Cleo") },
        { "rewrite", std::nullopt, false, true, QStringLiteral("Model title"),
            QStringLiteral("Speaker 1") },
    };
    for (const Row& row : rows) {
        const QUuid id = recorded(1, 3599);
        const Segments segments { line(QStringLiteral("Speaker 1"), QStringLiteral("Hello"), 1),
            line(QStringLiteral("You"), QStringLiteral("Hi"), 2) };
        store.update(id, [&](Meeting& meeting) {
            meeting.attendees = QStringList { QStringLiteral("Cleo") };
            meeting.calendarTitle = row.calendarTitle;
            meeting.title = QStringLiteral("Mine");
            meeting.titleIsUser = row.titleIsUser ? std::optional(true) : std::nullopt;
            meeting.notesOutdated = true;
            if (row.rewrite) {
                meeting.status = Meeting::Status::ready();
                meeting.transcript = segments;
            }
        });
        write(id, segments, QStringLiteral("fr"));
        ASSERT_TRUE(settle([&] { return written; })) << row.what;
        const Meeting meeting = stored(id);
        EXPECT_EQ(meeting.title, row.title) << row.what;
        ASSERT_EQ(meeting.transcript.size(), 2u) << row.what;
        EXPECT_EQ(meeting.transcript[0].speaker, row.speaker) << row.what;
        EXPECT_EQ(meeting.summary, QStringLiteral("Ana asked Ben. Reviewed.")) << row.what;
        ASSERT_TRUE(meeting.topics) << row.what;
        ASSERT_EQ(meeting.topics->size(), 1u) << row.what;
        EXPECT_EQ(meeting.topics->front().title, QStringLiteral("Budget")) << row.what;
        EXPECT_EQ(meeting.notesLanguage, QStringLiteral("fr")) << row.what;
        EXPECT_EQ(meeting.notesOutdated, std::nullopt) << row.what;
        EXPECT_EQ(meeting.status, Meeting::Status::ready()) << row.what;
        EXPECT_EQ(count(id, true), 1) << row.what;
        EXPECT_EQ(lastCall(Kind::main)->minutes, 59) << "59:59 is 59 minutes";
        EXPECT_EQ(lastCall(Kind::review)->transcript, meeting.transcript) << row.what;
    }
}

TEST_F(MeetingNotesWritingTest, TheMainHalfFailingFailsTheNotesButNeverAReadyMeeting)
{
    using Text = NotesScript::Text;
    struct Row
    {
        const char* what;
        Text answer;
        bool ready;
        Segments before;
        QString message;
    };
    const Segments earlier { line(QStringLiteral("Zed"), QStringLiteral("earlier"), 0) };
    const std::vector<Row> rows {
        { "quota", tl::make_unexpected(MeetingNotesClient::Error(Failure::of(FailureCase::quota))),
            false, {}, Failure::of(FailureCase::quota).message() },
        { "another error", tl::make_unexpected(MeetingNotesClient::Error::other("socket")), false,
            earlier, QStringLiteral("Couldn't write the notes. Try again.") },
        { "unreadable", QStringLiteral("no notes here"), false, {},
            QStringLiteral("Gemini's answer couldn't be read. Try again.") },
        { "rewrite", tl::make_unexpected(MeetingNotesClient::Error(Failure::of(FailureCase::busy))),
            true, earlier, Failure::of(FailureCase::busy).message() },
    };
    for (const Row& row : rows) {
        const QUuid id = recorded(1);
        store.update(id, [&](Meeting& meeting) {
            meeting.transcript = row.before;
            if (row.ready)
                meeting.status = Meeting::Status::ready();
        });
        script.texts[Kind::main].push_back(row.answer);
        script.hold[Kind::topics] = true;
        write(id, talk);
        ASSERT_TRUE(settle([&] { return failedWith(id).has_value(); })) << row.what;
        EXPECT_FALSE(controller->writingTopics().contains(id)) << row.what;
        script.hold[Kind::topics] = false;
        script.release(Kind::topics);
        ASSERT_TRUE(settle([&] { return written; })) << row.what;
        EXPECT_TRUE(lastCall(Kind::topics)->cancelled) << row.what;
        EXPECT_EQ(failedWith(id), row.message) << row.what;
        const Meeting meeting = stored(id);
        EXPECT_EQ(meeting.status,
            row.ready ? Meeting::Status::ready() : Meeting::Status::failed(row.message))
            << row.what;
        EXPECT_EQ(meeting.transcript, row.before.empty() ? talk : row.before) << row.what;
        EXPECT_EQ(count(id, true), 0) << row.what;
    }
    EXPECT_EQ(script.count(Kind::review), 0);
}

TEST_F(MeetingNotesWritingTest, WithoutTheDiscussionHalfTheNotesStandAndAreReviewed)
{
    const QUuid id = recorded(1);
    script.texts[Kind::topics].push_back(
        tl::make_unexpected(MeetingNotesClient::Error(Failure::of(FailureCase::offline))));
    LogCapture log;
    write(id, talk);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_TRUE(log.all().contains(
        QStringLiteral("notes: the discussion half didn't come back; the notes stand without it")));
    EXPECT_FALSE(log.all().contains(QStringLiteral("Ben, can you send it?")))
        << "no transcript in the log";
    const Meeting meeting = stored(id);
    EXPECT_EQ(meeting.topics, std::vector<Meeting::Topic> {}) << "the main half's own";
    EXPECT_EQ(meeting.summary, QStringLiteral("Ana asked Ben. Reviewed."));
    EXPECT_EQ(count(id, true), 1);
}

TEST_F(MeetingNotesWritingTest, TheReviewNeverReplacesNotesTheUserEdited)
{
    const QUuid id = recorded(1);
    script.hold[Kind::review] = true;
    write(id, talk);
    ASSERT_TRUE(settle([&] { return controller->reviewing().contains(id); }));
    EXPECT_FALSE(controller->writingTopics().contains(id));
    EXPECT_EQ(stored(id).status, Meeting::Status::ready()) << "ready before the review";
    store.update(id, [](Meeting& meeting) { meeting.summary = QStringLiteral("My summary"); });
    script.release(Kind::review);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_FALSE(controller->reviewing().contains(id));
    EXPECT_EQ(stored(id).summary, QStringLiteral("My summary"));
    EXPECT_EQ(count(id, true), 1) << "one event only";
}

TEST_F(MeetingNotesWritingTest, RenamesWhileTheNotesAreCompletedAreAppliedAgain)
{
    // While the discussion half is out: its topics get the new name.
    const QUuid id = recorded(1);
    script.hold[Kind::topics] = true;
    script.hold[Kind::review] = true;
    write(id, talk);
    ASSERT_TRUE(settle([&] { return controller->writingTopics().contains(id); }));
    controller->renameSpeaker(id, QStringLiteral("Ben"), QStringLiteral("Bo"));
    EXPECT_EQ(stored(id).summary, QStringLiteral("Ana asked Bo.")) << "at once";
    script.release(Kind::topics);
    ASSERT_TRUE(settle([&] { return controller->reviewing().contains(id); }));
    ASSERT_TRUE(stored(id).topics);
    EXPECT_EQ(stored(id).topics->front().points, QStringList { QStringLiteral("Bo spoke") });

    // While the review is out: the reviewed notes, made from the old names, get both.
    controller->renameSpeaker(id, QStringLiteral("Ana"), QStringLiteral("Al"));
    script.release(Kind::review);
    ASSERT_TRUE(settle([&] { return written; }));
    Meeting meeting = stored(id);
    EXPECT_EQ(meeting.summary, QStringLiteral("Al asked Bo. Reviewed."));
    EXPECT_EQ(meeting.transcript[0].speaker, QStringLiteral("Al"));
    EXPECT_EQ(meeting.actionItems, QStringList { QStringLiteral("Bo: send it") });

    // A failed review leaves the rename in the record; after it nothing is queued.
    const QUuid other = recorded(1);
    script.hold[Kind::topics] = false;
    script.reviews.push_back(
        tl::make_unexpected(MeetingNotesClient::Error(Failure::of(FailureCase::offline))));
    write(other, talk);
    ASSERT_TRUE(settle([&] { return controller->reviewing().contains(other) || written; }));
    controller->renameSpeaker(other, QStringLiteral("Ben"), QStringLiteral("Bo"));
    script.release(Kind::review);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_EQ(stored(other).summary, QStringLiteral("Ana asked Bo."));
    EXPECT_FALSE(controller->reviewing().contains(other));
}

TEST_F(MeetingNotesWritingTest, InTheBackgroundTheCallReturnsOnceTheMainHalfIsStored)
{
    const QUuid id = recorded(1);
    script.hold[Kind::topics] = true;
    write(id, talk, std::nullopt, true);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_EQ(stored(id).status, Meeting::Status::ready());
    EXPECT_EQ(count(id, true), 1);
    EXPECT_TRUE(controller->writingTopics().contains(id));
    script.release(Kind::topics);
    ASSERT_TRUE(settle([&] { return finished(id); }));
    EXPECT_EQ(stored(id).summary, QStringLiteral("Ana asked Ben. Reviewed."));
}

TEST_F(MeetingNotesWritingTest, ThePeopleAreTheInvitedThenTheCallsOwnOnce)
{
    const QUuid id = recorded(1);
    store.update(id, [](Meeting& meeting) {
        meeting.attendees = QStringList { QStringLiteral("Ana"), QStringLiteral("Ben") };
    });
    MeetingRoster roster;
    roster.people = QStringList { QStringLiteral("Ben"), QStringLiteral("Cy") };
    store.saveRoster(roster, id);
    write(id, talk);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_EQ(lastCall(Kind::main)->people,
        (QStringList { QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cy") }));
    EXPECT_EQ(lastCall(Kind::topics)->people, lastCall(Kind::main)->people);
}

TEST_F(MeetingNotesWritingTest, TheFirstMeetingWithCaptionedPiecesIsNotedOnce)
{
    const auto defaults = UserDefaults::standard();
    const QString meetingKey = QStringLiteral("meetingCaptionsSavingMeeting");
    const QString savingKey = QStringLiteral("meetingCaptionsSaving");
    defaults->remove(meetingKey);
    defaults->remove(savingKey);

    const QUuid plain = recorded(1);
    write(plain, talk);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_EQ(defaults->object(meetingKey), std::nullopt) << "no captioned piece";

    const QUuid captioned = recorded(2, 600);
    ASSERT_TRUE(store.savePiece({ 0, 0, 90, talk, true }, captioned));
    ASSERT_TRUE(store.savePiece({ 1, 90, 30, talk, true }, captioned));
    store.saveCaptions({ QStringLiteral("Zoom"), {} }, captioned);
    write(captioned, talk);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_EQ(defaults->string(meetingKey), captioned.toString(QUuid::WithoutBraces).toUpper());
    const QVariantMap saving = defaults->object(savingKey).value_or(QVariant()).toMap();
    EXPECT_EQ(saving.value(QStringLiteral("minutes")).toDouble(), 2.0);
    EXPECT_EQ(saving.value(QStringLiteral("total")).toDouble(), 10.0);
    EXPECT_EQ(saving.value(QStringLiteral("app")).toString(), QStringLiteral("Zoom"));

    const QUuid later = recorded(1);
    ASSERT_TRUE(store.savePiece({ 0, 0, 60, talk, true }, later));
    write(later, talk);
    ASSERT_TRUE(settle([&] { return written; }));
    EXPECT_EQ(defaults->string(meetingKey), captioned.toString(QUuid::WithoutBraces).toUpper());
    defaults->remove(meetingKey);
    defaults->remove(savingKey);
}

} // namespace
} // namespace lumavert::test
