#include "app/microphone/MiniWaveform.h"
#include "app/microphone/MiniMotion.h"
#include "app/ui/ThemeRuntime.h"
#include "tests/app/ui/MovingItemCheck.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace lumavert {
namespace {

using Phase = RecordingWaveform::Phase;

const QDateTime t0(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

TEST(MiniMotionTest, TargetFillByPhase)
{
    RecordingWaveform::Progress progress { 4, 1, { t0.addSecs(-10) }, 10 };
    struct Case
    {
        Phase phase;
        RecordingWaveform::Progress progress;
        double expected;
    };
    const double creep = 0.9 * (1 - std::exp(-10.0 / 6.0));
    const Case cases[] {
        { Phase::reading, progress, 0 },
        { Phase::writing, progress, 1 },
        { Phase::sweeping, {}, 1 },
        { Phase::finished, {}, 1 },
        { Phase::transcribing, progress, (1 + creep) / 4 },
        // No parts counted yet: divided by one, and capped.
        { Phase::transcribing, { 0, 3, {}, 0 }, 1 },
        // A short typical time still creeps with at least a second's time constant.
        { Phase::transcribing, { 1, 0, { t0.addSecs(-1) }, 0.1 }, 0.9 * (1 - std::exp(-1.0)) },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MiniMotion::targetFill(c.phase, c.progress, t0), c.expected, 1e-9);
}

TEST(MiniMotionTest, FillJumpsOnceThenFollowsAndNeverGoesBack)
{
    MiniMotion motion;
    EXPECT_DOUBLE_EQ(motion.step(0.4, t0), 0.4);
    // 50 ms: a rate of 3 per second.
    const double afterShortFrame = motion.step(1, t0.addMSecs(50));
    EXPECT_NEAR(afterShortFrame, 0.4 + (1 - std::exp(-0.15)) * 0.6, 1e-9);
    // A long gap moves no further than one 0.1-s frame would.
    const double afterGap = motion.step(1, t0.addSecs(5));
    EXPECT_NEAR(afterGap, afterShortFrame + (1 - std::exp(-0.3)) * (1 - afterShortFrame), 1e-9);
    EXPECT_DOUBLE_EQ(motion.step(0, t0.addSecs(6)), afterGap);
    // The same instant again: nothing moves.
    EXPECT_DOUBLE_EQ(motion.step(1, t0.addSecs(6)), afterGap);
}

TEST(MiniMotionTest, LevelsAndBarCounts)
{
    EXPECT_EQ(MiniMotion::barCount(20), 6);
    EXPECT_EQ(MiniMotion::barCount(5), 1);
    EXPECT_EQ(MiniMotion::barCount(96), 27);
    EXPECT_EQ(MiniMotion::levels({}, 3), (std::vector<double> { 0.45, 0.45, 0.45 }));
    EXPECT_EQ(MiniMotion::levels({ 0, 0, 0, 0 }, 2), (std::vector<double> { 0.15, 0.15 }));
    // Each bar takes the loudest of its bins; fewer bins than bars repeat.
    EXPECT_EQ(MiniMotion::levels({ 1, 4, 2, 0.1f }, 2), (std::vector<double> { 1.0, 0.5 }));
    EXPECT_EQ(MiniMotion::levels({ 2, 1 }, 4), (std::vector<double> { 1.0, 1.0, 0.5, 0.5 }));
}

TEST(MiniWaveformTest, ClockRunsOnlyWhileShownAndMoving)
{
    expectClockOnlyWhileShownAndMoving<MiniWaveform>();
}

TEST(MiniWaveformTest, LitBarsTakeTheGradientAndUnlitOnesStayFaint)
{
    ThemeRuntime::update(ThemePalette::sky, std::nullopt);
    MiniWaveform item;
    item.setReduceMotion(true);
    item.setFrameTime(1000);
    item.setPhase(QStringLiteral("transcribing"));
    item.setTotal(2);
    item.setDone(1);
    item.setBins({ 1, 1, 1, 1, 1, 1, 1, 1 });
    item.setSize(QSizeF(96, 12));
    QImage image(96, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    EXPECT_NEAR(*item.motion().fill(), 0.5, 1e-9);
    const QColor lit = image.pixelColor(1, 6);
    const QColor unlit = image.pixelColor(int(3.5 * 26) + 1, 6);
    EXPECT_GT(lit.alpha(), 200);
    EXPECT_LT(unlit.alpha(), 80);
    EXPECT_GT(unlit.alpha(), 10);
    // Bars stand full height at the loudest bin, centred.
    EXPECT_GT(image.pixelColor(1, 0).alpha(), 100);
    EXPECT_EQ(image.pixelColor(2, 6).alpha(), 0);
    ThemeRuntime::update(ThemePalette::lumavert, std::nullopt);
}

} // namespace
} // namespace lumavert
