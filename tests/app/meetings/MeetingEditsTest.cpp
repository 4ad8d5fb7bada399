#include "tests/app/meetings/MeetingWorkFixture.h"

#include "core/foundation/SettingsStore.h"

namespace lumavert::test {
namespace {

using CatchUp = MeetingController::CatchUp;

const QString catchUpOpening = QStringLiteral("The person recording this meeting");

class MeetingEditsTest : public MeetingWorkTest
{
protected:
    QUuid startRecording()
    {
        controller->start();
        EXPECT_TRUE(settle([&] { return controller->recordingID().has_value(); }));
        return controller->recordingID().value_or(QUuid());
    }
    // One stored piece with a line every `every` seconds up to `end`.
    void talkUntil(const QUuid& id, double end, double every)
    {
        Segments lines;
        for (double at = 1; at < end; at += every)
            lines.push_back(
                line(QStringLiteral("Ana"), QStringLiteral("At ") + QString::number(at), at));
        store.saveCuts({ 16000 }, id);
        ASSERT_TRUE(store.savePiece({ 0, 0, end, lines, {} }, id));
    }
    std::vector<const NotesScript::Call*> catchUps() const
    {
        std::vector<const NotesScript::Call*> found;
        for (const auto& call : script.calls)
            if (call.kind == Kind::text && call.prompt.startsWith(catchUpOpening))
                found.push_back(&call);
        return found;
    }
    CatchUp askAt(double seconds)
    {
        captures->last->seconds = seconds;
        controller->requestCatchUp();
        EXPECT_TRUE(settle([&] { return controller->catchUp().value != CatchUp::Case::working; }));
        return controller->catchUp();
    }
    Meeting saved(Segments transcript)
    {
        Meeting meeting(QUuid::createUuid(), clock.now(), true);
        meeting.status = Meeting::Status::ready();
        meeting.title = QStringLiteral("Budget");
        meeting.calendarTitle = QStringLiteral("Budget review");
        meeting.summary = QStringLiteral("Ana asked Ben.");
        meeting.transcript = std::move(transcript);
        EXPECT_TRUE(store.save(meeting));
        return meeting;
    }
};

TEST_F(MeetingEditsTest, ACatchUpCoversSinceTheLastAnswerButThreeToTenMinutes)
{
    const QUuid id = startRecording();
    talkUntil(id, 2000, 50);
    struct Row
    {
        double at;
        double from;
        double to;
    };
    // An answer at 120 s, 4 minutes after it, 1 minute after that, then 20 minutes later.
    const std::vector<Row> rows { { 120, 0, 120 }, { 360, 120, 360 }, { 420, 240, 420 },
        { 1620, 1020, 1620 } };
    for (const Row& row : rows) {
        const CatchUp answer = askAt(row.at);
        EXPECT_EQ(
            answer, CatchUp::answer(QStringLiteral("\u2022 one\n\u2022 two"), row.from, row.to))
            << row.at;
    }
    ASSERT_EQ(catchUps().size(), rows.size());
    EXPECT_FALSE(catchUps().back()->prompt.contains(QStringLiteral("At 1001")))
        << "nothing before the span";
    EXPECT_TRUE(catchUps().back()->prompt.contains(QStringLiteral("At 1051")));
}

TEST_F(MeetingEditsTest, ACatchUpCutsThePieceOnlyFifteenSecondsIntoIt)
{
    const QUuid id = startRecording();
    captures->last->seconds = 100;
    controller->requestCatchUp();
    // The piece it cut is transcribed before the transcript is read.
    ASSERT_TRUE(settle([&] { return controller->catchUp().value != CatchUp::Case::working; }));
    EXPECT_EQ(store.loadCuts(id), std::vector<qint64> { 1'600'000 });
    ASSERT_EQ(catchUps().size(), 1u) << controller->catchUp().text.toStdString();
    EXPECT_TRUE(catchUps()[0]->prompt.contains(QStringLiteral("words of piece 0")));

    const CatchUp soon = askAt(110);
    EXPECT_EQ(store.loadCuts(id), std::vector<qint64> { 1'600'000 }) << "10 s into the piece";
    EXPECT_EQ(soon.value, CatchUp::Case::answer);
}

TEST_F(MeetingEditsTest, ACatchUpFailsWithASentenceAndKeepsItsSpan)
{
    controller->requestCatchUp();
    EXPECT_EQ(controller->catchUp(), CatchUp::idle()) << "nothing records";

    const QUuid id = startRecording();
    EXPECT_EQ(
        askAt(10), CatchUp::failed(QStringLiteral("Nothing was said in the last few minutes.")));

    talkUntil(id, 600, 20);
    script.texts[Kind::text].push_back(
        tl::make_unexpected(MeetingNotesClient::Error(Failure::of(FailureCase::noKey))));
    EXPECT_EQ(askAt(400),
        CatchUp::failed(QStringLiteral("Add your Gemini API key in Settings to get notes.")));
    script.texts[Kind::text].push_back(
        tl::make_unexpected(MeetingNotesClient::Error::other(QStringLiteral("broken"))));
    EXPECT_EQ(askAt(410), CatchUp::failed(QStringLiteral("Couldn't catch you up. Try again.")));
    EXPECT_EQ(askAt(420).from, 0) << "a failure moves no span on";

    script.hold[Kind::text] = true;
    captures->last->seconds = 430;
    controller->requestCatchUp();
    ASSERT_TRUE(settle([&] { return script.waiting(Kind::text) == 1; }));
    controller->requestCatchUp();
    EXPECT_EQ(controller->catchUp(), CatchUp::working());
    script.hold[Kind::text] = false;
    script.release(Kind::text);
    ASSERT_TRUE(settle([&] { return controller->catchUp().value == CatchUp::Case::answer; }));
    EXPECT_EQ(catchUps().size(), 4u) << "one request while one works";
}

TEST_F(MeetingEditsTest, ACatchUpWithTheLiveTranscriptOffSaysSo)
{
    const bool was = SettingsStore().meetingLiveTranscript();
    SettingsStore().setMeetingLiveTranscript(false);
    startRecording();
    const CatchUp answer = askAt(10);
    SettingsStore().setMeetingLiveTranscript(was);
    ASSERT_TRUE(controller->livePaused());
    EXPECT_EQ(answer, CatchUp::failed(*controller->livePaused()));
}

TEST_F(MeetingEditsTest, ARewriteRunsOnceInTheLanguageAsked)
{
    const SettingsStore settings;
    const std::optional<QString> setting = settings.meetingNotesLanguage();
    settings.setMeetingNotesLanguage(QStringLiteral("es"));
    struct Row
    {
        std::optional<QString> stored;
        std::optional<QString> asked;
        std::optional<QString> sent;
    };
    const std::vector<Row> rows {
        { QStringLiteral("de"), std::nullopt, QStringLiteral("de") },
        { QStringLiteral("de"), QString(), QString() },
        { QStringLiteral("de"), QStringLiteral("ja"), QStringLiteral("ja") },
        { std::nullopt, std::nullopt, QStringLiteral("es") },
    };
    for (const Row& row : rows) {
        Meeting meeting = saved({ line(QStringLiteral("Ana"), QStringLiteral("Hello"), 1) });
        store.update(meeting.id, [&](Meeting& m) { m.notesLanguage = row.stored; });
        const int before = script.count(Kind::main);
        script.hold[Kind::main] = true;
        controller->rewriteNotes(meeting.id, row.asked);
        controller->rewriteNotes(meeting.id, row.asked);
        EXPECT_TRUE(controller->rewriting().contains(meeting.id));
        script.hold[Kind::main] = false;
        script.release(Kind::main);
        ASSERT_TRUE(settle([&] { return !controller->rewriting().contains(meeting.id); }));
        EXPECT_EQ(script.count(Kind::main), before + 1) << "a second request is ignored";
        EXPECT_EQ(script.calls.back().kind, Kind::review);
        EXPECT_EQ(script.calls.back().language, row.sent);
        EXPECT_EQ(stored(meeting.id).notesLanguage, row.sent);
        EXPECT_EQ(stored(meeting.id).title, QStringLiteral("Budget review"));
    }
    if (setting)
        settings.setMeetingNotesLanguage(*setting);
}

// Edits made while a rewrite is out outlast it: a speaker renamed meanwhile has the new name
// in the new notes, which are still reviewed; a line corrected meanwhile leaves them marked as
// older than the transcript.
TEST_F(MeetingEditsTest, EditsMadeWhileARewriteIsOutOutlastIt)
{
    struct Row
    {
        const char* what;
        std::function<void(MeetingController&, const QUuid&)> edit;
        QString summary;
        QStringList actionItems;
        QStringList lines;
        std::optional<bool> outdated;
    };
    const std::vector<Row> rows {
        { "a speaker renamed",
            [](MeetingController& controller, const QUuid& id) {
                controller.renameSpeaker(id, QStringLiteral("Ben"), QStringLiteral("Bo"));
            },
            QStringLiteral("Ana asked Bo. Reviewed."), { QStringLiteral("Bo: send it") },
            { QStringLiteral("Ana: Ben, can you send it?"), QStringLiteral("Bo: I will.") },
            std::nullopt },
        { "a line corrected",
            [](MeetingController& controller, const QUuid& id) {
                controller.editTranscriptLine(id, 1, QStringLiteral("I will, today."));
            },
            // The user's transcript differs from the one sent: the review is left out.
            QStringLiteral("Ana asked Ben."), { QStringLiteral("Ben: send it") },
            { QStringLiteral("Ana: Ben, can you send it?"), QStringLiteral("Ben: I will, today.") },
            true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Meeting meeting
            = saved({ line(QStringLiteral("Ana"), QStringLiteral("Ben, can you send it?"), 3),
                line(QStringLiteral("Ben"), QStringLiteral("I will."), 8) });
        script.hold[Kind::main] = true;
        controller->rewriteNotes(meeting.id, std::nullopt);
        ASSERT_TRUE(settle([&] { return script.waiting(Kind::main) == 1; }));
        row.edit(*controller, meeting.id);
        script.hold[Kind::main] = false;
        script.release(Kind::main);
        ASSERT_TRUE(settle([&] { return !controller->rewriting().contains(meeting.id); }));

        const Meeting rewritten = stored(meeting.id);
        EXPECT_EQ(rewritten.summary, row.summary);
        EXPECT_EQ(rewritten.actionItems, row.actionItems);
        QStringList lines;
        for (const Meeting::Segment& segment : rewritten.transcript)
            lines << segment.speaker + QStringLiteral(": ") + segment.text;
        EXPECT_EQ(lines, row.lines);
        EXPECT_EQ(rewritten.notesOutdated, row.outdated);
    }
}

TEST_F(MeetingEditsTest, EditingALineReplacesOrRemovesItAndMarksTheNotes)
{
    struct Row
    {
        const char* what;
        int index;
        QString text;
        QStringList texts;
        std::optional<bool> outdated;
    };
    const std::vector<Row> rows {
        { "replaced, trimmed", 1, QStringLiteral("  Fine, thanks.\n"),
            { QStringLiteral("Hello"), QStringLiteral("Fine, thanks.") }, true },
        { "white space removes it", 0, QStringLiteral(" \n\t"), { QStringLiteral("Fine") }, true },
        { "the same text", 0, QStringLiteral("Hello "),
            { QStringLiteral("Hello"), QStringLiteral("Fine") }, std::nullopt },
        { "past the end", 2, QStringLiteral("More"),
            { QStringLiteral("Hello"), QStringLiteral("Fine") }, std::nullopt },
        { "before the start", -1, QStringLiteral("More"),
            { QStringLiteral("Hello"), QStringLiteral("Fine") }, std::nullopt },
    };
    for (const Row& row : rows) {
        const Meeting meeting = saved({ line(QStringLiteral("Ana"), QStringLiteral("Hello"), 1),
            line(QStringLiteral("Ben"), QStringLiteral("Fine"), 4) });
        controller->editTranscriptLine(meeting.id, row.index, row.text);
        QStringList texts;
        for (const auto& segment : stored(meeting.id).transcript)
            texts << segment.text;
        EXPECT_EQ(texts, row.texts) << row.what;
        EXPECT_EQ(stored(meeting.id).notesOutdated, row.outdated) << row.what;
    }
}

TEST_F(MeetingEditsTest, RenamingAMeetingGivesItTheUsersTitle)
{
    for (const QString& blank : { QString(), QStringLiteral(" \n ") }) {
        const Meeting meeting = saved({});
        controller->renameMeeting(meeting.id, blank);
        EXPECT_EQ(stored(meeting.id), meeting);
    }
    const Meeting meeting = saved({});
    controller->renameMeeting(meeting.id, QStringLiteral("  Q3 plan \n"));
    const Meeting renamed = stored(meeting.id);
    EXPECT_EQ(renamed.title, QStringLiteral("Q3 plan"));
    EXPECT_EQ(renamed.calendarTitle, std::nullopt);
    EXPECT_EQ(renamed.titleIsUser, true);

    // A later notes run keeps it.
    controller->rewriteNotes(meeting.id, std::nullopt);
    ASSERT_TRUE(settle([&] { return !controller->rewriting().contains(meeting.id); }));
    EXPECT_EQ(stored(meeting.id).title, QStringLiteral("Q3 plan"));
}

TEST_F(MeetingEditsTest, ARenameOutsideTheNotesRunIsAppliedOnce)
{
    const Meeting meeting = saved({ line(QStringLiteral("Speaker 1"), QStringLiteral("Hi"), 1) });
    controller->renameSpeaker(meeting.id, QStringLiteral("Speaker 1"), QStringLiteral("Ben"));
    EXPECT_EQ(stored(meeting.id).transcript[0].speaker, QStringLiteral("Ben"));
    EXPECT_EQ(stored(meeting.id).summary, QStringLiteral("Ana asked Ben."));
    // Nothing queued: a rewrite afterwards sends what the record holds now.
    controller->rewriteNotes(meeting.id, std::nullopt);
    ASSERT_TRUE(settle([&] { return !controller->rewriting().contains(meeting.id); }));
    EXPECT_EQ(script.calls.back().transcript, stored(meeting.id).transcript);
}

TEST_F(MeetingEditsTest, DeletingTheMeetingBeingRecordedStopsItFirstAndNothingComesBack)
{
    const QUuid id = startRecording();
    const std::shared_ptr<StillCapture> capture = captures->last;
    captures->last->seconds = 30;
    talkUntil(id, 30, 5);
    const QString folder = store.folderURL(id);
    ASSERT_TRUE(QFileInfo(folder).isDir());

    controller->deleteMeeting(id);
    EXPECT_EQ(controller->recordingID(), std::nullopt);
    EXPECT_TRUE(capture->stopped);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The stop's processing, the meter, a later stop and the pipeline find nothing to write
    // into.
    controller->meterTick();
    controller->stop();
    settle([] { return false; });
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(count(id, true) + count(id, false), 0);
    EXPECT_FALSE(controller->hasPipeline(id));
    EXPECT_TRUE(std::none_of(controller->meetings().begin(), controller->meetings().end(),
        [&](const Meeting& m) { return m.id == id; }));
}

TEST_F(MeetingEditsTest, DeletingAnImportCancelsItAndRemovesItsCopy)
{
    Meeting meeting = saved({});
    meeting.kindRaw = QStringLiteral("recording");
    meeting.sourcePath = QStringLiteral("/imports/ABC/talk.m4a");
    ASSERT_TRUE(store.save(meeting));
    imports->enqueue(meeting.id);
    controller->pipeline(meeting);
    controller->deleteMeeting(meeting.id);
    EXPECT_TRUE(imports->enqueued.empty());
    EXPECT_FALSE(imports->stages().contains(meeting.id));
    EXPECT_EQ(imports->removedCopies, std::vector<QString> { *meeting.sourcePath });
    EXPECT_FALSE(controller->hasPipeline(meeting.id));
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(meeting.id)));

    // A meeting that cannot be read still goes, with no copy to remove.
    const QUuid broken = QUuid::createUuid();
    QDir().mkpath(store.folderURL(broken));
    controller->deleteMeeting(broken);
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(broken)));
    EXPECT_EQ(imports->removedCopies.size(), 1u);
}

} // namespace
} // namespace lumavert::test
