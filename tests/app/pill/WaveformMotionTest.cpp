#include "app/pill/WaveformMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumavert {
namespace {

using RecordingWaveform::Phase;
using RecordingWaveform::Progress;

const QDateTime start = QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC);

QDateTime at(double seconds)
{
    return start.addMSecs(qint64(std::llround(seconds * 1000)));
}

// Frames every 1/60 s from `from` to `to` seconds.
void run(WaveformMotion& motion, double from, double to, Phase phase, const Progress& progress = {},
    bool hasTime = false)
{
    for (double t = from; t <= to + 1e-9; t += 1.0 / 60)
        motion.advance(at(t), phase, progress, hasTime);
}

TEST(RecordingWaveformTest, LayoutFitsWholeBarsAndCentresTheRow)
{
    const struct
    {
        double width;
        int count;
        double span;
        double offset;
    } cases[] = { { 1, 1, 3, -1 }, { 3, 1, 3, 0 }, { 8.5, 1, 3, 2.75 }, { 8.6, 2, 8.6, 0 },
        { 14.2, 3, 14.2, 0 }, { 100, 18, 98.2, 0.9 } };
    for (const auto& c : cases) {
        const auto layout = RecordingWaveform::layout(c.width, 84);
        EXPECT_EQ(layout.count, c.count) << c.width;
        EXPECT_NEAR(layout.span, c.span, 1e-9) << c.width;
        EXPECT_NEAR(layout.offset, c.offset, 1e-9) << c.width;
    }
    const auto tall = RecordingWaveform::layout(100, 84);
    EXPECT_EQ(tall.baseline, 82);
    EXPECT_NEAR(tall.maxBar, 68.4, 1e-9);
}

TEST(WaveformMotionTest, LevelsTakeTheLoudestBinOfEachSliceAndAreCached)
{
    WaveformMotion motion;
    // Fewer bins than bars: every bar still takes one bin.
    const std::vector<float> bins { 0.5f, 0.01f, 0.9f };
    EXPECT_EQ(
        motion.levels(bins, 6), (std::vector<float> { 0.5f, 0.5f, 0.04f, 0.04f, 0.9f, 0.9f }));
    // More bins than bars: the slice's largest value.
    WaveformMotion other;
    EXPECT_EQ(other.levels({ 0.1f, 0.7f, 0.2f, 0.3f }, 2), (std::vector<float> { 0.7f, 0.3f }));
    // Same sizes, other values: the cache stands.
    EXPECT_EQ(other.levels({ 0.9f, 0.9f, 0.9f, 0.9f }, 2), (std::vector<float> { 0.7f, 0.3f }));
    EXPECT_EQ(other.levels({ 0.9f, 0.9f, 0.9f }, 2), (std::vector<float> { 0.9f, 0.9f }));

    // No bins: the quiet fixed pattern.
    WaveformMotion quiet;
    const auto& pattern = quiet.levels({}, 4);
    ASSERT_EQ(pattern.size(), 4u);
    EXPECT_FLOAT_EQ(pattern[0], 0.18f);
    EXPECT_FLOAT_EQ(pattern[2], float(std::abs(std::sin(1.8) * std::cos(0.46)) * 0.1 + 0.18));
}

TEST(WaveformMotionTest, FillJumpsToTheEstimateOnTheFirstFrameAndNeverGoesBack)
{
    // Four parts, one done, one started tau seconds ago (typical 10 s: tau 6 s).
    Progress progress { 4, 1, { at(-6) }, 10 };
    WaveformMotion motion;
    motion.advance(at(0), Phase::transcribing, progress, false);
    EXPECT_NEAR(motion.fill(), (1 + 0.9 * (1 - std::exp(-1.0))) / 4, 1e-9);

    const double before = motion.fill();
    progress.done = 0;
    progress.active.clear();
    run(motion, 0.05, 2, Phase::transcribing, progress);
    EXPECT_DOUBLE_EQ(motion.fill(), before);

    // A part counts for at most nine tenths until it is done.
    WaveformMotion single;
    single.advance(at(0), Phase::transcribing, { 1, 0, { at(-1000) }, 1 }, false);
    EXPECT_NEAR(single.fill(), 0.9, 1e-9);

    WaveformMotion finished;
    finished.advance(at(0), Phase::finished, {}, false);
    EXPECT_EQ(finished.fill(), 1);
}

TEST(WaveformMotionTest, SweepsOnceWhenSweepingAndRepeatsWhileWriting)
{
    WaveformMotion sweeping;
    sweeping.advance(at(0), Phase::writing, {}, false);
    sweeping.advance(at(0.5), Phase::sweeping, {}, false);
    EXPECT_NEAR(*sweeping.sweepPosition(at(0.5)), -0.15, 1e-9);
    EXPECT_NEAR(*sweeping.sweepPosition(at(1.3)), 0.5, 1e-9);
    EXPECT_TRUE(sweeping.needsFrames());
    run(sweeping, 0.5, 2.2, Phase::sweeping);
    EXPECT_FALSE(sweeping.sweepPosition(at(2.2)));
    EXPECT_FALSE(sweeping.needsFrames());

    WaveformMotion writing;
    run(writing, 0, 2.3 / 2, Phase::writing);
    const double half = *writing.sweepPosition(at(1.15));
    EXPECT_NEAR(half, 0.5, 0.05);
    run(writing, 1.15 + 1.0 / 60, 2.3 + 1.15, Phase::writing);
    EXPECT_NEAR(*writing.sweepPosition(at(3.45)), half, 0.05);

    WaveformMotion reading;
    reading.advance(at(0), Phase::reading, {}, false);
    EXPECT_FALSE(reading.sweepPosition(at(0)));
}

// The glow, the sparks and the bars' heat all go under reduce motion.
TEST(WaveformMotionTest, ReduceMotionZeroesHeatForBarsHaloAndSparks)
{
    WaveformMotion motion;
    run(motion, 0, 3, Phase::transcribing, { 4, 1, { at(0) }, 5 });
    ASSERT_GT(motion.heat(), 0.9);
    const auto layout = RecordingWaveform::layout(200, 40);
    const auto alwaysBelow = [] { return 0.0; };

    EXPECT_FALSE(motion.halo(layout, true));
    motion.spawnSpark(layout, true, alwaysBelow);
    EXPECT_TRUE(motion.sparks().empty());

    const std::vector<float> levels(std::size_t(layout.count), 0.5f);
    const auto still = RecordingWaveform::bars(
        layout, levels, motion.frameInputs(at(3), true, std::nullopt, false));
    for (const auto& bar : still) {
        EXPECT_EQ(bar.tint, 0);
        EXPECT_EQ(bar.bright, 0);
        EXPECT_DOUBLE_EQ(bar.height, std::max(3.0, 0.5 * layout.maxBar));
    }

    const auto halo = motion.halo(layout, false);
    ASSERT_TRUE(halo);
    EXPECT_NEAR(halo->cx, layout.offset + layout.span * motion.fill(), 1e-9);
    EXPECT_NEAR(halo->strength, 0.38 * motion.heat(), 1e-9);
    motion.spawnSpark(layout, false, alwaysBelow);
    ASSERT_EQ(motion.sparks().size(), 1u);
    EXPECT_LE(motion.sparks().front().vy, -10);
    const auto moving = RecordingWaveform::bars(
        layout, levels, motion.frameInputs(at(3), false, std::nullopt, false));
    EXPECT_TRUE(
        std::any_of(moving.begin(), moving.end(), [](const auto& b) { return b.tint > 0.01; }));
}

TEST(WaveformMotionTest, SparksAreCappedNeverBornWithoutRoomAndDieAtTheirSpan)
{
    WaveformMotion motion;
    run(motion, 0, 3, Phase::transcribing, { 2, 0, { at(0) }, 5 });
    const auto layout = RecordingWaveform::layout(200, 40);
    for (int i = 0; i < 60; ++i)
        motion.spawnSpark(layout, false, [] { return 0.0; });
    EXPECT_EQ(motion.sparks().size(), WaveformMotion::maxSparks);

    WaveformMotion flat;
    run(flat, 0, 3, Phase::transcribing, { 2, 0, { at(0) }, 5 });
    const auto low = RecordingWaveform::layout(200, 6);
    flat.spawnSpark(low, false, [] { return 0.0; });
    EXPECT_TRUE(flat.sparks().empty());
    // Too low for bars as well: each keeps its minimum height.
    for (const auto& bar :
        RecordingWaveform::bars(low, std::vector<float>(std::size_t(low.count), 1),
            flat.frameInputs(at(3), false, std::nullopt, false)))
        EXPECT_EQ(bar.height, 3);

    // Sparks live at most 1.6 s.
    run(motion, 3 + 1.0 / 60, 4.7, Phase::reading);
    EXPECT_TRUE(motion.sparks().empty());
}

TEST(WaveformMotionTest, PlayheadDimsLaterBarsAndSeeksByFraction)
{
    WaveformMotion motion;
    run(motion, 0, 3, Phase::finished, {}, true);
    EXPECT_GT(motion.dim(), 0.99);
    // Between two position reports the playhead moves on for at most 0.2 s while playing.
    EXPECT_DOUBLE_EQ(motion.playheadFraction(5, 10, true, at(3)), 0.5);
    EXPECT_DOUBLE_EQ(motion.playheadFraction(5, 10, true, at(3.1)), 0.51);
    EXPECT_DOUBLE_EQ(motion.playheadFraction(5, 10, true, at(4)), 0.52);
    EXPECT_DOUBLE_EQ(motion.playheadFraction(5, 10, false, at(4)), 0.5);
    EXPECT_DOUBLE_EQ(motion.playheadFraction(5, 0, true, at(4)), 0);

    const auto layout = RecordingWaveform::layout(100, 40);
    const auto bars
        = RecordingWaveform::bars(layout, std::vector<float>(std::size_t(layout.count), 0.5f),
            motion.frameInputs(at(3), false, 0.0, false));
    EXPECT_NEAR(bars.back().alpha, 1 - 0.62 * motion.dim(), 1e-9);

    using RecordingWaveform::seekFraction;
    EXPECT_EQ(seekFraction(1000, Phase::finished, true, 60, layout.span, layout.offset), 1.0);
    EXPECT_EQ(seekFraction(-5, Phase::finished, true, 60, layout.span, layout.offset), 0.0);
    EXPECT_FALSE(seekFraction(50, Phase::writing, true, 60, layout.span, layout.offset));
    EXPECT_FALSE(seekFraction(50, Phase::finished, false, 60, layout.span, layout.offset));
    EXPECT_FALSE(seekFraction(50, Phase::finished, true, 0, layout.span, layout.offset));
}

TEST(RecordingWaveformTest, AccessibilityTexts)
{
    const Progress progress { 10, 3, {}, 4 };
    EXPECT_EQ(RecordingWaveform::accessibilityValueText(Phase::transcribing, progress, 65, 760),
        "3 of 10 parts");
    EXPECT_EQ(
        RecordingWaveform::accessibilityValueText(Phase::finished, progress, std::nullopt, 760),
        "3 of 10 parts");
    EXPECT_EQ(RecordingWaveform::accessibilityValueText(Phase::finished, progress, 65.9, 760),
        "1:05 of 12:40");
    EXPECT_EQ(RecordingWaveform::timeText(3725), "1:02:05");
    EXPECT_EQ(RecordingWaveform::timeText(-3), "0:00");
    EXPECT_EQ(RecordingWaveform::accessibilityLabel(Phase::finished), "Recording");
    EXPECT_EQ(RecordingWaveform::accessibilityLabel(Phase::reading), "Transcription progress");
}

} // namespace
} // namespace lumavert
