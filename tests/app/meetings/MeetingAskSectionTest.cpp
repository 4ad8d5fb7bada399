#include "app/meetings/MeetingAskSection.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/meetings/MeetingAskFakes.h"
#include "tests/app/meetings/MeetingPageFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumavert {
namespace {

using CatchUp = MeetingController::CatchUp;
using test::DelayedTextModel;
using test::FakeAnswering;
using test::FakeSource;

class MeetingAskSectionTest : public ::testing::Test
{
protected:
    MeetingAskSectionTest()
        : store(std::make_shared<MeetingStore>(dir.path()))
        , answering(std::make_shared<FakeAnswering>(clock))
        , meeting(test::readyMeeting(QStringLiteral("Launch"), clock.now()))
        , section(source,
              MeetingAskModel::Services {
                  std::make_shared<MeetingAskThreads>(*store), answering, &clock })
    {
        source.lastMeetingID_ = meeting.id;
        source.live = meeting.transcript;
        section.setShownMeeting(meeting);
    }
    void ask(const QString& question)
    {
        section.setQuestion(question);
        section.send();
    }
    void answer() { clock.advance(DelayedTextModel::delay); }

    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<FakeAnswering> answering;
    Meeting meeting;
    FakeSource source;
    MeetingAskSection section;
};

TEST_F(MeetingAskSectionTest, TheTrailingControlFollowsRecordingAndTheField)
{
    struct Case
    {
        bool recording;
        QString question;
        QString trailing;
    };
    const Case cases[] = {
        { true, QString(), QStringLiteral("missed") },
        { true, QStringLiteral("W"), QStringLiteral("send") },
        { false, QString(), QString() },
        { false, QStringLiteral("W"), QStringLiteral("send") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString() + (c.recording ? " recording" : " idle"));
        source.setRecording(c.recording ? std::optional(meeting.id) : std::nullopt);
        section.setQuestion(c.question);
        EXPECT_EQ(section.trailing(), c.trailing);
    }
    source.setRecording(meeting.id);
    source.set(CatchUp::working());
    EXPECT_FALSE(section.missedEnabled());
}

TEST_F(MeetingAskSectionTest, IdleQuestionsUseTheStoredTranscript)
{
    ask(QStringLiteral("  Who sends the deck?  "));
    EXPECT_EQ(section.question(), QString());
    ASSERT_TRUE(section.ask());
    EXPECT_EQ(section.ask()->meetingID(), meeting.id);
    ASSERT_EQ(answering->prompts.size(), 1u);
    EXPECT_TRUE(answering->prompts[0].contains(QStringLiteral("[00:31] Speaker 1: I will send")));
    EXPECT_TRUE(section.cardShown());
    EXPECT_EQ(section.cardTitle(), QStringLiteral("Who sends the deck?"));
    EXPECT_TRUE(section.thinking());
}

// During a call the question reads every line heard, not only those a search leaves shown.
TEST_F(MeetingAskSectionTest, RecordingQuestionsUseTheWholeLiveTranscript)
{
    source.setRecording(meeting.id);
    source.live = {
        { QStringLiteral("You"), QStringLiteral("The budget is final."), 5.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("Launch moves to May."), 9.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("Robin owns the deck."), 12.0 },
    };
    ask(QStringLiteral("What moved?"));

    ASSERT_EQ(answering->prompts.size(), 1u);
    const QString& prompt = answering->prompts[0];
    for (const auto& line : source.live) {
        SCOPED_TRACE(line.text.toStdString());
        EXPECT_TRUE(prompt.contains(line.speaker + QStringLiteral(": ") + line.text + u'\n')
            || prompt.endsWith(line.speaker + QStringLiteral(": ") + line.text));
    }
    EXPECT_FALSE(prompt.contains(QStringLiteral("Shall we ship on Friday?")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("[00:09]")));
}

TEST_F(MeetingAskSectionTest, SendDoesNothingWithoutAQuestionAMeetingOrItsRecord)
{
    struct Case
    {
        const char* name;
        QString question;
        bool ids;
        bool record;
        bool demo;
    };
    const Case cases[] = {
        { "blank", QStringLiteral(" \n "), true, true, false },
        { "no meeting", QStringLiteral("Why?"), false, true, false },
        { "no record", QStringLiteral("Why?"), true, false, false },
        { "demo", QStringLiteral("Why?"), true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.lastMeetingID_ = c.ids ? std::optional(meeting.id) : std::nullopt;
        source.demo = c.demo;
        section.setShownMeeting(c.record ? std::optional(meeting) : std::nullopt);
        ask(c.question);
        EXPECT_EQ(section.question(), c.question);
        EXPECT_EQ(section.ask(), nullptr);
        EXPECT_FALSE(section.cardShown());
        EXPECT_EQ(section.fieldEnabled(), !c.demo);
        EXPECT_EQ(section.placeholder(),
            c.demo ? QStringLiteral("Ask works on your real calls")
                   : QStringLiteral("Ask anything"));
    }
}

TEST_F(MeetingAskSectionTest, CatchUpTitlesSpanTheirRange)
{
    struct Case
    {
        double from;
        double to;
        QString title;
    };
    const Case cases[] = {
        { 190, 790, QStringLiteral("What did I miss? · 3:10–13:10") },
        { 720, 1320, QStringLiteral("What did I miss? · 12:00–22:00") },
        { 3900, 4500, QStringLiteral("What did I miss? · 1:05:00–1:15:00") },
    };
    source.setRecording(meeting.id);
    section.whatDidIMiss();
    EXPECT_EQ(source.catchUpRequests, 1);
    EXPECT_TRUE(section.thinking());
    EXPECT_EQ(section.cardTitle(), QStringLiteral("What did I miss?"));
    for (const Case& c : cases) {
        source.set(CatchUp::answer(QStringLiteral("Budget is final [00:05]."), c.from, c.to));
        EXPECT_EQ(section.cardTitle(), c.title);
        EXPECT_EQ(section.answerText(), QStringLiteral("Budget is final."));
    }
    source.set(CatchUp::failed(QStringLiteral("Nothing was said in the last few minutes.")));
    EXPECT_EQ(section.cardTitle(), QStringLiteral("What did I miss?"));
    EXPECT_EQ(section.answerText(), QStringLiteral("Nothing was said in the last few minutes."));
}

TEST_F(MeetingAskSectionTest, AQuestionReplacesTheCatchUpAndItsAnswerCopiesWithoutTimes)
{
    auto board = std::make_shared<FakePasteboard>();
    Pasteboard::install(board);
    source.setRecording(meeting.id);
    section.whatDidIMiss();
    source.set(CatchUp::answer(QStringLiteral("Budget."), 0, 180));

    answering->reply = QStringLiteral("Robin sends it [00:31].");
    ask(QStringLiteral("Who sends the deck?"));
    EXPECT_EQ(source.catchUp(), CatchUp::idle());
    EXPECT_EQ(section.cardTitle(), QStringLiteral("Who sends the deck?"));
    EXPECT_TRUE(section.thinking());
    EXPECT_EQ(section.answerText(), QString());

    answer();
    EXPECT_FALSE(section.thinking());
    EXPECT_EQ(section.answerText(), QStringLiteral("Robin sends it."));
    section.copyAnswer();
    EXPECT_EQ(board->readPlainText(), QStringLiteral("Robin sends it."));
    Pasteboard::install(nullptr);
}

// A failed follow-up shows its sentence under the answer that stays, not in place of nothing.
TEST_F(MeetingAskSectionTest, AFailedFollowUpShowsUnderTheLastAnswer)
{
    answering->reply = QStringLiteral("Friday.");
    ask(QStringLiteral("When?"));
    answer();
    EXPECT_EQ(section.errorText(), QString());

    answering->reply = tl::unexpected(WritingToolsError(WritingToolsError::Case::offline));
    ask(QStringLiteral("And who?"));
    answer();
    EXPECT_EQ(section.answerText(), QStringLiteral("Friday."));
    EXPECT_EQ(section.errorText(), MeetingAskModel::failed);
    EXPECT_TRUE(section.cardShown());
}

TEST_F(MeetingAskSectionTest, ClosingKeepsTheModelAndTheEndOfTheCallHidesTheCard)
{
    source.setRecording(meeting.id);
    ask(QStringLiteral("When?"));
    answer();
    MeetingAskModel* first = section.ask();
    section.closeAnswer();
    EXPECT_FALSE(section.cardShown());

    ask(QStringLiteral("And who?"));
    EXPECT_EQ(section.ask(), first);
    EXPECT_TRUE(section.cardShown());
    answer();
    EXPECT_EQ(first->thread().exchanges.size(), 2u);

    source.setRecording(std::nullopt);
    EXPECT_FALSE(section.cardShown());

    // Another meeting gets a model of its own.
    Meeting other = test::readyMeeting(QStringLiteral("Next"), clock.now());
    source.lastMeetingID_ = other.id;
    section.setShownMeeting(other);
    ask(QStringLiteral("Anything?"));
    ASSERT_TRUE(section.ask());
    EXPECT_EQ(section.ask()->meetingID(), other.id);
    EXPECT_TRUE(section.ask()->thread().isEmpty());
}

} // namespace
} // namespace lumavert
