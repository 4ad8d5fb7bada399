#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MyNotes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumavert;

TEST(MeetingCuts, AddKeepsASecondBetweenCuts)
{
    MeetingCuts cuts;
    EXPECT_EQ(cuts.add(15999), std::nullopt);
    EXPECT_EQ(cuts.add(16000), 0);
    EXPECT_EQ(cuts.add(31999), std::nullopt);
    EXPECT_EQ(cuts.add(32000), 1);
    EXPECT_EQ(cuts.add(100), std::nullopt); // earlier than the last
    EXPECT_EQ(cuts.ends, (std::vector<qint64> { 16000, 32000 }));
    EXPECT_EQ(MeetingCuts::fromJson(cuts.toJson()), cuts);
    EXPECT_FALSE(MeetingCuts::fromJson(QJsonObject { { "end", QJsonArray { 1 } } }));
}

TEST(MeetingWaveform, Bars)
{
    EXPECT_TRUE(MeetingWaveform::bars({ 0.5f }, 0).empty());
    EXPECT_TRUE(MeetingWaveform::bars({}, 400).empty());
    EXPECT_EQ(MeetingWaveform::bars(std::vector<float>(100, 0.2f), 400).size(), 100u);
    EXPECT_EQ(MeetingWaveform::bars({ 0, -1, std::nanf("") }, 3), (std::vector<float> { 0, 0, 0 }));

    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> bars = MeetingWaveform::bars({ 0.1f, 0.4f, -2, inf, 0.2f, 0.05f }, 3);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_FLOAT_EQ(bars[0], 1.0f);
    EXPECT_FLOAT_EQ(bars[1], 0.0f); // negative and infinite count as 0
    EXPECT_FLOAT_EQ(bars[2], std::pow(0.5f, 0.85f));

    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    const std::vector<float> pooled = MeetingWaveform::bars(ramp, 400);
    ASSERT_EQ(pooled.size(), 400u);
    EXPECT_FLOAT_EQ(pooled.back(), 1.0f);
    EXPECT_FLOAT_EQ(pooled[0], std::pow(2.0f / 999.0f, 0.85f)); // bar 0 pools levels 0–2
}

TEST(MeetingTranscript, TimeLabel)
{
    const std::vector<std::pair<double, QString>> cases = {
        { 0, "00:00" },
        { -3, "00:00" },
        { 59.99, "00:59" },
        { 61, "01:01" },
        { 3599.9, "59:59" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
        { 36000 * 3, "30:00:00" },
        { std::nan(""), "00:00" },
    };
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ(MeetingTranscript::timeLabel(seconds), label) << seconds;
}

TEST(MeetingPiece, FileFormAndUnreadablePieces)
{
    const MeetingPiece piece { 2, 840, 420.5,
        { { "You", "Hi", 0.5 }, { "Speaker 1", "Yes", std::nullopt } }, true };
    auto object = piece.toJson();
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->value("segments").toArray().at(1).toObject().contains("start"));
    EXPECT_EQ(MeetingPiece::fromJson(*object), piece);
    for (const char* required : { "index", "start", "duration", "segments" }) {
        QJsonObject spoiled = *object;
        spoiled.remove(required);
        EXPECT_FALSE(MeetingPiece::fromJson(spoiled)) << required;
    }
    EXPECT_FALSE((MeetingPiece { 0, std::nan(""), 1, {}, std::nullopt }.toJson()));
    EXPECT_EQ(ChunkPolicy::imported(), (ChunkPolicy { 150, 420, 0.7, 0.04f, 15 }));
}

TEST(MyNotes, BlankAndTimedLines)
{
    EXPECT_TRUE(MyNotes {}.isBlank());
    EXPECT_TRUE((MyNotes { { { " \t ", 1.0 }, { "", std::nullopt } } }.isBlank()));
    EXPECT_FALSE(
        (MyNotes { { { "\n", std::nullopt } } }.isBlank())); // only spaces and tabs are blank
    const MyNotes notes { { { " first ", 4512.7 }, { "\t", 3.0 }, { "second", std::nullopt },
        { "early", 0.0 } } };
    EXPECT_EQ(notes.timedLines(), (QStringList { "[75:12]  first ", "second", "[00:00] early" }));
    EXPECT_EQ(MyNotes::fromJson(notes.toJson()), notes);
    EXPECT_FALSE(
        MyNotes::fromJson(QJsonObject { { "lines", QJsonArray { QJsonObject { { "at", 1 } } } } }));
}

namespace {

using Segment = Meeting::Segment;

MeetingPiece piece(qint64 index, double start, double duration, std::vector<Segment> segments)
{
    return { index, start, duration, std::move(segments), std::nullopt };
}

std::vector<Segment> at(const std::vector<std::optional<double>>& starts)
{
    std::vector<Segment> segments;
    for (const auto& start : starts)
        segments.push_back({ "A", "x", start });
    return segments;
}

QStringList textsOf(const std::vector<Segment>& segments)
{
    QStringList texts;
    for (const auto& segment : segments)
        texts << segment.text;
    return texts;
}

} // namespace

TEST(ChunkPolicy, CutsAtTheMaximumLateAfterAShortPauseOtherwiseAfterThePause)
{
    const ChunkPolicy policy = ChunkPolicy::withMinimum(150);
    EXPECT_EQ(policy, ChunkPolicy::imported());
    const struct
    {
        double elapsed;
        double quiet;
        bool cut;
    } cases[] = {
        { 149.9, 5, false },
        { 150, 0.7, true },
        { 150, 0.69, false },
        { 300, 0.5, false },
        { 338.9, 0.3, false },
        { 339, 0.3, true },
        { 339, 0.29, false },
        { 420, 0, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(policy.shouldCut(c.elapsed, c.quiet), c.cut) << c.elapsed << " " << c.quiet;
    EXPECT_FALSE(policy.canCutOnDemand(14.9));
    EXPECT_TRUE(policy.canCutOnDemand(15));
}

TEST(MeetingTranscript, PiecesOnTheMeetingClockWithClockStartsRepaired)
{
    const struct
    {
        const char* name;
        double duration;
        std::vector<std::optional<double>> starts;
        std::vector<std::optional<double>> expected;
    } cases[] = {
        { "107 read as 1:07, 130 as 1:30 held at the end", 90, { 5, 45, 107, 130 },
            { 5, 45, 67, 90 } },
        { "75 cannot be minutes and seconds; three are too few for 1.07", 90, { 5, 75, 107 },
            { 5, 75, 90 } },
        { "minutes.seconds read as 0:05, 1:10, 2:30 and 3:45", 300, { 0.05, 1.1, 2.3, 3.45 },
            { 5, 70, 150, 225 } },
        { "a minute long is never repaired", 60, { 5, 107, 130 }, { 5, 60, 60 } },
        { "negative starts at the piece start, none at the piece start", 30, { -4, std::nullopt },
            { 0, 0 } },
        { "a negative duration holds every start at the piece start", -5, { 3, 12 }, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segments
            = MeetingTranscript::segments({ piece(0, 0, c.duration, at(c.starts)) });
        ASSERT_EQ(segments.size(), c.expected.size());
        for (std::size_t i = 0; i < segments.size(); ++i)
            EXPECT_NEAR(*segments[i].start, *c.expected[i], 1e-9) << i;
    }

    // Out of index order, joined in index order; starts count from the meeting start.
    const auto joined = MeetingTranscript::segments({ piece(1, 100, 50, { { "B", "two", 4 } }),
        piece(0, 0, 100, { { "A", "one", 2 }, { "You", "one more", std::nullopt } }) });
    EXPECT_EQ(joined,
        (std::vector<Segment> {
            { "A", "one", 2 }, { "You", "one more", 0 }, { "B", "two", 104 } }));
    EXPECT_EQ(MeetingTranscript::speakers(joined), (QStringList { "A", "You", "B" }));
}

TEST(MeetingPiece, DropsAFirstLineThatRepeatsThePreviousPiece)
{
    const Segment previous { "A", "and that is why we moved the launch", 10 };
    const struct
    {
        const char* first;
        std::optional<Segment> previous;
        bool dropped;
    } cases[] = {
        { "We moved the launch!", previous, true },
        { "And that is  why, we moved the LAUNCH.", previous, true },
        { "Launch", previous, false },
        { "Launch", Segment { "A", "launch!", 1 }, true },
        { "the launch", previous, false }, // ends the line, but under 12 characters
        { "…", Segment { "A", "", 1 }, false }, // nothing left once normalised
        { "We moved the launch", std::nullopt, false },
    };
    for (const auto& c : cases) {
        const std::vector<Segment> segments { { "B", c.first, 0 }, { "B", "then", 5 } };
        const auto kept = MeetingPiece::droppingRepeatedFirstLine(segments, c.previous);
        EXPECT_EQ(kept.size(), c.dropped ? 1u : 2u) << c.first;
        EXPECT_EQ(kept.back().text, "then");
    }
    EXPECT_TRUE(MeetingPiece::droppingRepeatedFirstLine({}, previous).empty());
}

TEST(MeetingTranscript, AssembleJoinsRunsOfPiecesWithTheCaptions)
{
    using Line = CaptionMerger::Line;
    // Two touching pieces make one run 0–300 s; the third, 2 s after, opens a run 302–400 s.
    const std::vector<MeetingPiece> pieces {
        piece(2, 302, 98, { { "A", "third", 10 } }),
        piece(0, 0, 150, { { "A", "first", 20 }, { "B", "first late", 140 } }),
        piece(1, 150.5, 149.5, { { "A", "second", 5 }, { "B", "second late", 120 } }),
    };
    const struct
    {
        const char* name;
        std::vector<Line> captions;
        QStringList texts;
    } cases[] = {
        { "no captions", {}, { "first", "first late", "second", "second late", "third" } },
        { "captions inside a run are covered", { { "C", "caption", 50, 60, std::nullopt } },
            { "first", "first late", "second", "second late", "third" } },
        { "a line still changing 3 s after the run replaces the run from its start",
            { { "C", "still talking", 260, 303.5, std::nullopt },
                { "C", "after it", 280, 290, std::nullopt } },
            { "first", "first late", "second", "still talking", "after it", "third" } },
        { "changing only 3 s after is not late", { { "C", "done", 260, 303, std::nullopt } },
            { "first", "first late", "second", "second late", "third" } },
        { "lines between and after the runs stay",
            { { "C", "between", 300.5, 301, std::nullopt },
                { "C", "later", 500, 501, std::nullopt } },
            { "first", "first late", "second", "second late", "between", "third", "later" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto joined = MeetingTranscript::assemble(pieces, c.captions);
        EXPECT_EQ(textsOf(joined), c.texts);
        for (std::size_t i = 1; i < joined.size(); ++i)
            EXPECT_LE(*joined[i - 1].start, *joined[i].start);
    }
}
