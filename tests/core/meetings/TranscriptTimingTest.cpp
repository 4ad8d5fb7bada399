#include "core/meetings/TranscriptTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumavert;

namespace {

using Segments = std::vector<Meeting::Segment>;

Segments timed(const std::vector<std::optional<double>>& starts)
{
    Segments segments;
    for (const auto& start : starts)
        segments.push_back({ "A", "text", start });
    return segments;
}

} // namespace

TEST(TranscriptTiming, Starts)
{
    const auto none = std::nullopt;
    struct Case
    {
        const char* name;
        std::vector<std::optional<double>> starts;
        double duration;
        std::vector<double> expected;
    };
    const Case cases[] = {
        { "a gap filled between its neighbours", { 5.0, none, 9.0 }, 20, { 5, 7, 9 } },
        { "missing first is 0, the rest up to the duration", { none, none }, 9, { 0, 4.5 } },
        { "an earlier start is refilled", { 10.0, 8.0, 12.0 }, 20, { 10, 11, 12 } },
        { "an equal start is refilled towards the duration", { 10.0, 10.0 }, 30, { 10, 20 } },
        { "a fill below the last start is raised", { 4.0, none }, 3, { 4, 4 } },
        { "a negative first start", { -3.0, 2.0 }, 5, { 0, 2 } },
        { "a negative duration counts as 0", { none, none, none }, -5, { 0, 0, 0 } },
        { "a run of three", { 0.0, none, none, none, 8.0 }, 10, { 0, 2, 4, 6, 8 } },
        { "a non-finite start is none", { 2.0, std::numeric_limits<double>::quiet_NaN(), 6.0 }, 10,
            { 2, 4, 6 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptTiming::starts(timed(c.starts), c.duration), c.expected) << c.name;
    EXPECT_TRUE(TranscriptTiming::starts({}, 10).empty());
}

TEST(TranscriptTiming, SentencesShareTheSegmentBySize)
{
    const Segments segments {
        { "A", "Yes. We start at nine.", 0.0 },
        { "B", "   ", 10.0 },
        { "A", "One.\n\nTwo.", 12.0 },
    };
    const auto sentences = TranscriptTiming::sentences(segments, 20);
    ASSERT_EQ(sentences.size(), 4u);
    EXPECT_EQ(sentences[0].text, "Yes.");
    EXPECT_EQ(sentences[0].segment, 0);
    EXPECT_EQ(sentences[0].start, 0);
    EXPECT_NEAR(sentences[0].end, 10.0 * 4 / 21, 1e-9);
    EXPECT_EQ(sentences[1].text, "We start at nine.");
    EXPECT_NEAR(sentences[1].start, 10.0 * 4 / 21, 1e-9);
    EXPECT_NEAR(sentences[1].end, 10, 1e-9);
    // The blank segment gives nothing and leaves the next one's span alone.
    EXPECT_EQ(sentences[2], (TranscriptTiming::TimedSentence { 2, "One.", 12, 16 }));
    EXPECT_EQ(sentences[3], (TranscriptTiming::TimedSentence { 2, "Two.", 16, 20 }));

    // A duration before the last start leaves its sentences without length.
    const auto late = TranscriptTiming::sentences({ { "A", "Hi. Bye.", 30.0 } }, 10);
    ASSERT_EQ(late.size(), 2u);
    for (const auto& sentence : late) {
        EXPECT_EQ(sentence.start, 30);
        EXPECT_EQ(sentence.end, 30);
    }
    EXPECT_TRUE(TranscriptTiming::sentences({}, 10).empty());
}

TEST(TranscriptTiming, SampleTakesTheLongestTurn)
{
    const Segments segments {
        { "Ann", QString(40, u'a'), 0.0 }, // 8 s estimated
        { "Bo", "hm", 20.0 }, { "Ann", QString(60, u'b'), 30.0 },
        { "Ann", QString(40, u'c'), 35.0 }, // one run of 100 characters: 20 s estimated
        { "Bo", "ok", 42.0 }, // cuts the run 12 s after its start
    };
    const auto sample = TranscriptTiming::sample("Ann", segments, 60, 5);
    ASSERT_TRUE(sample);
    EXPECT_DOUBLE_EQ(sample->first, 30.6);
    EXPECT_DOUBLE_EQ(sample->second, 35.6);
    // A shorter longest sample still ends 0.3 s before the run at the latest.
    const auto longer = TranscriptTiming::sample("Ann", segments, 60, 100);
    ASSERT_TRUE(longer);
    EXPECT_DOUBLE_EQ(longer->second, 41.7);

    EXPECT_FALSE(TranscriptTiming::sample("Cy", segments, 60, 5));
    EXPECT_FALSE(TranscriptTiming::sample("Ann", {}, 60, 5));
    // A turn with nothing said has no length.
    EXPECT_FALSE(TranscriptTiming::sample("Bo", { { "Bo", "", 1.0 } }, 60, 5));
}
