#include "core/meetings/MyNotes.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingAskThread.h"

#include <gtest/gtest.h>

using namespace lumavert;
using Line = MyNotes::Line;

TEST(MyNotes, UpdateKeepsTheTimesOfUnchangedLines)
{
    const auto none = std::nullopt;
    struct Case
    {
        const char* name;
        std::vector<Line> current;
        QString edited;
        std::optional<double> at;
        std::vector<Line> expected;
    };
    const Case cases[] = {
        { "an empty text is one empty line", {}, "", 9.0, { { "", none } } },
        { "one line of three edited", { { "alpha", 1.0 }, { "beta", 2.0 }, { "gamma", 3.0 } },
            "alpha\nbeta!\ngamma", 50.0,
            { { "alpha", 1.0 }, { "beta!", 50.0 }, { "gamma", 3.0 } } },
        { "moved lines keep their times", { { "a", 1.0 }, { "b", 2.0 } }, "b\na", 9.0,
            { { "b", 2.0 }, { "a", 1.0 } } },
        { "duplicates each reuse one old line", { { "same", 1.0 }, { "same", 2.0 } },
            "same\nsame\nsame", 7.0, { { "same", 1.0 }, { "same", 2.0 }, { "same", 7.0 } } },
        { "spaces alone get no time, a tab and text do", {}, "   \n\tx", 4.0,
            { { "   ", none }, { "\tx", 4.0 } } },
        { "after the call a new line has no time", { { "old", 1.0 } }, "old\nnew", none,
            { { "old", 1.0 }, { "new", none } } },
        { "lines are compared untrimmed and by case", { { "Note", 1.0 } }, "note \nNote", 5.0,
            { { "note ", 5.0 }, { "Note", 1.0 } } },
    };
    for (const Case& c : cases) {
        const std::vector<Line> lines = MyNotes::update(c.current, c.edited, c.at);
        EXPECT_EQ(lines, c.expected) << c.name;
        EXPECT_EQ(MyNotes { lines }.text(), c.edited) << c.name;
    }
    EXPECT_TRUE(MyNotes { MyNotes::update({}, "", 1.0) }.isBlank());

    const MyNotes timed { { { "late", 3725.9 }, { "after", none }, { "  ", 1.0 },
        { "huge", 1e300 } } };
    const QStringList shown = timed.timedLines();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "[62:05] late");
    EXPECT_EQ(shown[1], "after");
    EXPECT_TRUE(shown[2].endsWith("] huge"));
}

TEST(MeetingAsk, Prompt)
{
    Meeting meeting(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), false);
    const MyNotes blank;
    EXPECT_FALSE(MeetingAsk::prompt("What?", meeting, blank, {}));

    const QString instructions
        = MeetingAsk::prompt("Q?", meeting, MyNotes { { { "n", {} } } }, {})->section("\n\n", 0, 0);
    EXPECT_EQ(instructions.size(), 538);
    EXPECT_TRUE(instructions.contains("\"You\" in the transcript is the person asking"));

    const MyNotes notes { { { "budget", 75.0 }, { " ", 80.0 } } };
    EXPECT_EQ(MeetingAsk::prompt("When?", meeting, notes, {}),
        instructions + "\n\nQuestion: When?\n\nThe person's own notes:\n[01:15] budget");

    meeting.summary = "We met.";
    meeting.transcript = { { "Ann", "Hello", 3725.9 }, { "You", "Hi", std::nullopt } };
    const std::vector<MeetingAskThread::Exchange> earlier {
        { QUuid::createUuid(), "First?", "One [0:05]", {} },
        { QUuid::createUuid(), "Second?", "Two", {} },
    };
    EXPECT_EQ(MeetingAsk::prompt("Third?", meeting, blank, earlier),
        instructions
            + "\n\nEarlier questions in this conversation:\nQ: First?\nA: One [0:05]\n\nQ: "
              "Second?\nA: Two\n\nQuestion: Third?\n\nSummary:\nWe met.\n\nTranscript:\n"
              "[1:02:05] Ann: Hello\nYou: Hi");
    // The times the prompt writes are the ones the citation reader takes.
    EXPECT_EQ(MeetingAsk::cited("Hello [1:02:05]").times, std::vector<double> { 3725 });
}
