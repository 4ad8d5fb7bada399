#include "core/meetings/CaptionMerger.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace lumavert {
namespace {

using Caption = MeetReader::Caption;
using Line = CaptionMerger::Line;

Caption ann(const QString& text, bool self = false)
{
    return Caption { QStringLiteral("Ann"), text, self };
}

QStringList texts(const CaptionMerger& merger)
{
    QStringList found;
    for (const auto& line : merger.lines())
        found.append(line.text);
    return found;
}

TEST(CaptionMergerTest, SnapshotsBecomeGrowingLines)
{
    struct Step
    {
        double now;
        std::vector<Caption> captions;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        QStringList expected;
    };
    const Case cases[] = {
        { "growth follows the caption",
            { { 0, { ann("Hello") } }, { 1, { ann("Hello there") } },
                { 2, { ann("Hello there my friend") } } },
            { "Hello there my friend" } },
        { "a shorter version is not taken",
            { { 0, { ann("Hello there") } }, { 1, { ann("Hello") } } }, { "Hello there" } },
        { "a corrected last word replaces the text",
            { { 0, { ann("we need to fix") } }, { 1, { ann("we need to fit") } } },
            { "we need to fit" } },
        { "five words of overlap continue the line",
            { { 0, { ann("so the plan for next week is") } },
                { 1, { ann("plan for next week is to ship") } } },
            { "so the plan for next week is to ship" } },
        { "two words of overlap start a new line",
            { { 0, { ann("one two three") } }, { 1, { ann("two three four five") } } },
            { "one two three", "two three four five" } },
        { "a cut last word completed by the caption",
            { { 0, { ann("we will ship it on mon") } },
                { 1, { ann("ship it on monday at noon") } } },
            { "we will ship it on monday at noon" } },
        { "the same caption within a minute stays one line",
            { { 0, { ann("Hello there") } }, { 50, {} },
                { 60, { ann("Hello there"), ann("Hello there") } } },
            { "Hello there" } },
        { "after 61 s the same caption is a new line",
            { { 0, { ann("Hello there") } }, { 61, { ann("Hello there"), ann("Hello there") } } },
            { "Hello there", "Hello there" } },
        { "another speaker never changes the line",
            { { 0, { ann("Hello there") } },
                { 1, { Caption { QStringLiteral("Bo"), QStringLiteral("Hello there friend") } } } },
            { "Hello there", "Hello there friend" } },
        { "an empty caption is ignored", { { 0, { ann({}) } } }, {} },
    };
    for (const auto& c : cases) {
        CaptionMerger merger;
        for (const auto& step : c.steps)
            merger.update(step.captions, step.now);
        EXPECT_EQ(texts(merger), c.expected) << c.name;
    }
}

TEST(CaptionMergerTest, ABlockOnScreenIsTakenOnce)
{
    CaptionMerger merger;
    for (int i = 0; i < 10; ++i)
        merger.update({ ann("Hello there") }, i);
    ASSERT_EQ(merger.lines().size(), 1u);
    EXPECT_EQ(merger.lines().front().updated, 0);

    // A second copy beside it is taken, and finds the same recent line.
    merger.update({ ann("Hello there"), ann("Hello there") }, 11);
    EXPECT_EQ(merger.lines().size(), 1u);
}

TEST(CaptionMergerTest, SearchStopsAtTheFirstOldLine)
{
    CaptionMerger merger({ Line { "Ann", "we will meet", 0, 70, std::nullopt },
        Line { "Bo", "sounds good", 0, 10, std::nullopt } });
    merger.update({ ann("we will meet tomorrow") }, 80);
    EXPECT_EQ(
        texts(merger), (QStringList { "we will meet", "sounds good", "we will meet tomorrow" }));
}

TEST(CaptionMergerTest, LinesJoinIntoSegmentsByTheLatestUpdate)
{
    auto line = [](const char* speaker, double start, double updated) {
        return Line { speaker, QStringLiteral("%1@%2").arg(speaker).arg(start), start, updated,
            std::nullopt };
    };
    using Segment = Meeting::Segment;
    EXPECT_EQ(CaptionMerger::segments({ line("A", 0, 5), line("A", 8, 10), line("B", 11, 15),
                  line("A", 30, 35), line("A", 50, 51) }),
        (std::vector<Segment> { { "A", "A@0 A@8", 0 }, { "B", "B@11", 11 }, { "A", "A@30", 30 },
            { "A", "A@50", 50 } }));
    EXPECT_EQ(CaptionMerger::segments({ line("A", 0, 40), line("B", 5, 8), line("B", 20, 21) }),
        (std::vector<Segment> { { "A", "A@0", 0 }, { "B", "B@5 B@20", 5 } }));
}

TEST(CaptionMergerTest, LineJson)
{
    CaptionMerger merger;
    merger.update({ ann("mine", true), Caption { "Bo", "theirs", false } }, 3);
    ASSERT_EQ(merger.lines().size(), 2u);
    EXPECT_EQ(merger.lines()[0].toJson().value("isSelf"), QJsonValue(true));
    EXPECT_FALSE(merger.lines()[1].toJson().contains("isSelf"));

    for (const char* json : { R"({"speaker":"A","text":"t","start":1,"updated":2,"isSelf":null})",
             R"({"speaker":"A","text":"t","start":1,"updated":2,"extra":1})" }) {
        const auto read = Line::fromJson(QJsonDocument::fromJson(json).object());
        ASSERT_TRUE(read) << json;
        EXPECT_EQ(*read, (Line { "A", "t", 1, 2, std::nullopt }));
    }
    EXPECT_FALSE(Line::fromJson(
        QJsonDocument::fromJson(R"({"speaker":"A","text":"t","start":1})").object()));
    EXPECT_FALSE(Line::fromJson(
        QJsonDocument::fromJson(R"({"speaker":"A","text":"t","start":"1","updated":2})").object()));
    EXPECT_FALSE((Line { "A", "t", 1, 2, {} }) == (Line { "A", "t", 1, 3, {} }));
}

TEST(CaptionMergerTest, TimesThatAreNoNumberNeverCountAsRecent)
{
    CaptionMerger merger;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    merger.update({ ann("Hello there") }, nan);
    merger.update({ ann("Hello there") }, 5);
    EXPECT_EQ(merger.lines().size(), 2u);
}

} // namespace
} // namespace lumavert
