#include "core/meetings/MeetingCatchUp.h"

#include "core/meetings/MeetingPiece.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(MeetingCatchUp, WindowReachesBackThreeToTenMinutes)
{
    struct Case
    {
        std::optional<double> since;
        double now;
        MeetingCatchUp::Window expected;
    };
    const Case cases[] = {
        { std::nullopt, 100, { 0, 100 } },
        { std::nullopt, 1000, { 400, 1000 } },
        { 900.0, 1000, { 820, 1000 } },
        { 700.0, 1000, { 700, 1000 } },
        { 200.0, 1000, { 400, 1000 } },
        { 50.0, 60, { 0, 60 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetingCatchUp::window(c.since, c.now), c.expected)
            << c.since.value_or(-1) << " " << c.now;
}

TEST(MeetingCatchUp, PromptKeepsTheWindowsLinesWithASecondOfSlack)
{
    const std::vector<Meeting::Segment> segments { { "Ann", "before", 398.5 },
        { "Bo", "just in", 399.5 }, { "You", "later", 700.0 }, { "Cy", "no time", std::nullopt } };
    const auto text = MeetingCatchUp::prompt(segments, QStringLiteral("de"), { 400, 1000 });
    ASSERT_TRUE(text);
    const QStringList paragraphs = text->split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_TRUE(paragraphs[0].startsWith(
        QStringLiteral("The person recording this meeting (\"You\") looked away")));
    EXPECT_TRUE(paragraphs[0].contains(QStringLiteral("2\u20134 short bullet points")));
    EXPECT_EQ(paragraphs[1], "Write in German.");
    EXPECT_EQ(paragraphs[2], "Transcript:\n[06:39] Bo: just in\n[11:40] You: later");

    // A segment without a start counts from 0: in only a window that starts by 1 s.
    const auto early = MeetingCatchUp::prompt(segments, QString(), { 1, 100 });
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->contains(QStringLiteral("Write in the language the transcript is in.")));
    EXPECT_TRUE(early->endsWith(QStringLiteral("Cy: no time")));
    EXPECT_FALSE(MeetingCatchUp::prompt({ segments[3] }, std::nullopt, { 1.5, 100 }));
    EXPECT_FALSE(MeetingCatchUp::prompt({}, std::nullopt, { 0, 100 }));
}

} // namespace
} // namespace lumavert
