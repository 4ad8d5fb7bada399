#include "app/meetings/NotepadSummaryModel.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/meetings/FakeNotepadSource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class NotepadSummaryModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        board = std::make_shared<FakePasteboard>();
        Pasteboard::install(board);
        meeting = Meeting(QUuid::createUuid(), clock.now(), true);
        meeting.title = QStringLiteral("Plan");
        meeting.duration = 30;
        meeting.status = Meeting::Status::processing();
    }
    void TearDown() override { Pasteboard::install(nullptr); }

    FakeClock clock;
    std::shared_ptr<FakePasteboard> board;
    test::FakeNotepadSource source;
    Meeting meeting;
};

TEST_F(NotepadSummaryModelTest, FromRecordingThroughTheStepsToTheFinishedNotes)
{
    source.recordingNow = true;
    NotepadSummaryModel model(source, clock);
    EXPECT_EQ(model.state(), QStringLiteral("placeholder"));

    source.recordingNow = false;
    source.tell();
    EXPECT_EQ(model.state(), QStringLiteral("nothing"));

    source.meeting = meeting;
    source.tell();
    EXPECT_EQ(model.state(), QStringLiteral("steps"));
    EXPECT_EQ(model.stageText(), QStringLiteral("step 1 of 3"));
    EXPECT_EQ(model.stepText(), QStringLiteral("Transcribing your 1-minute call"));
    clock.advance(3499ms);
    EXPECT_EQ(model.stepText(), QStringLiteral("Transcribing your 1-minute call"));
    clock.advance(1ms);
    EXPECT_EQ(model.stepText(), QStringLiteral("Putting a name on every line"));

    // A new stage reads its sentences with the same tick.
    source.meeting->transcript = { { QStringLiteral("Ana"), QStringLiteral("hi"), 0.0 } };
    source.tell();
    EXPECT_EQ(model.stageText(), QStringLiteral("step 2 of 3"));
    EXPECT_EQ(model.stepText(), QStringLiteral("Writing the summary"));
    source.reviewed.insert(meeting.id);
    source.tell();
    EXPECT_EQ(model.stageText(), QStringLiteral("step 3 of 3"));
    clock.advance(3500ms);
    EXPECT_EQ(model.stepText(), QStringLiteral("Checking the notes against the transcript"));

    source.meeting->status = Meeting::Status::ready();
    source.meeting->summary = QStringLiteral("We agreed.");
    source.meeting->decisions = QStringList { QStringLiteral("Ship") };
    source.tell();
    EXPECT_EQ(model.state(), QStringLiteral("finished"));
    EXPECT_EQ(model.readingText(), QStringLiteral("1 min read"));
    ASSERT_EQ(model.sections().size(), 1);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(NotepadSummaryModelTest, ReadyWithListsButNoSummaryShowsTheFinishedNotes)
{
    meeting.status = Meeting::Status::ready();
    source.meeting = meeting;
    NotepadSummaryModel model(source, clock);
    EXPECT_EQ(model.state(), QStringLiteral("steps"));

    source.meeting->actionItems = { QStringLiteral("Call Ana") };
    source.meeting->keyPoints = QStringList { QStringLiteral("Beta") };
    source.tell();
    EXPECT_EQ(model.state(), QStringLiteral("finished"));
    EXPECT_EQ(model.summary(), QString());
    EXPECT_EQ(model.sections().size(), 2);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(NotepadSummaryModelTest, TryAgainAfterAFailureStartsTheStepsAtTheirFirstSentence)
{
    source.meeting = meeting;
    NotepadSummaryModel model(source, clock);
    clock.advance(3500ms);
    EXPECT_EQ(model.tick(), 1);

    source.meeting->status
        = Meeting::Status::failed(QStringLiteral("Couldn't write the notes. Try again."));
    source.tell();
    EXPECT_EQ(model.state(), QStringLiteral("failed"));
    EXPECT_EQ(model.failure(), QStringLiteral("Couldn't write the notes. Try again."));
    model.tryAgain();
    EXPECT_EQ(source.processed, std::vector<QUuid> { meeting.id });
    EXPECT_EQ(model.state(), QStringLiteral("steps"));
    EXPECT_EQ(model.tick(), 0);
    EXPECT_EQ(model.stepText(), QStringLiteral("Transcribing your 1-minute call"));

    // Only a failure asks for the notes again.
    model.tryAgain();
    EXPECT_EQ(source.processed.size(), 1u);
}

TEST_F(NotepadSummaryModelTest, CopyPutsThePlainNotesAndDirectionIsPerText)
{
    meeting.status = Meeting::Status::ready();
    meeting.summary = QStringLiteral("اتفقنا على الإطلاق يوم الجمعة.");
    meeting.actionItems = { QStringLiteral("Call Ana"), QStringLiteral("اتصل بسارة") };
    source.meeting = meeting;
    NotepadSummaryModel model(source, clock);
    EXPECT_TRUE(model.summaryRightToLeft());
    const QVariantList items = model.sections()[0].toMap().value(QStringLiteral("items")).toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0].toMap().value(QStringLiteral("rightToLeft")).toBool());
    EXPECT_TRUE(items[1].toMap().value(QStringLiteral("rightToLeft")).toBool());

    model.copyNotes();
    EXPECT_EQ(board->readPlainText(), meeting.plainNotes());
}

} // namespace
} // namespace lumavert
