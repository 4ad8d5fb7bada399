#include "app/ui/SpringCurve.h"
#include "app/ui/Motion.h"

#include <QEasingCurve>
#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>

namespace lumavert {
namespace {

TEST(SpringCurve, StartsAtRestAndSettlesOnTheTarget)
{
    for (const SpringCurve s : { SpringCurve { 0.25, 0.85 }, SpringCurve { 0.26, 1.0 },
             SpringCurve { 0.36, 0.74 }, SpringCurve { 0.5, 0.86 } }) {
        EXPECT_EQ(s.value(0), 0);
        const double settle = s.settlingTime();
        EXPECT_GT(settle, 0.1);
        EXPECT_LT(settle, 2.0);
        for (double t = settle; t < settle + 1; t += 0.01)
            EXPECT_NEAR(s.value(t), 1, 0.001) << s.response << " " << s.damping << " " << t;
    }
}

TEST(SpringCurve, BouncySpringsOvershootAndCriticalOnesDoNot)
{
    const auto peak = [](const SpringCurve& s) {
        const auto y = s.samples(200);
        return *std::max_element(y.begin(), y.end());
    };
    EXPECT_GT(peak({ 0.30, 0.70 }), 1.03);
    EXPECT_GT(peak({ 0.30, 0.70 }), peak({ 0.30, 0.88 }));
    const auto critical = SpringCurve { 0.26, 1.0 }.samples(200);
    EXPECT_TRUE(std::is_sorted(critical.begin(), critical.end()));
    EXPECT_LE(critical.back(), 1.0);
    // A slower response takes longer.
    EXPECT_GT(
        SpringCurve({ 0.50, 0.86 }).settlingTime(), SpringCurve({ 0.30, 0.86 }).settlingTime());
}

TEST(SpringCurve, BezierFormRunsInQtAnimations)
{
    const QVariantMap token = Motion::spring(0.30, 0.70);
    const QVariantList curve = token.value(QStringLiteral("curve")).toList();
    ASSERT_EQ(curve.size() % 6, 0);
    // Qt 6.4 writes past its segment store beyond ten segments.
    ASSERT_LE(curve.size() / 6, 10);
    EXPECT_EQ(curve.at(curve.size() - 2).toDouble(), 1.0);
    EXPECT_EQ(curve.last().toDouble(), 1.0);
    QEasingCurve easing(QEasingCurve::BezierSpline);
    for (int i = 0; i < curve.size(); i += 6) {
        easing.addCubicBezierSegment(QPointF(curve[i].toDouble(), curve[i + 1].toDouble()),
            QPointF(curve[i + 2].toDouble(), curve[i + 3].toDouble()),
            QPointF(curve[i + 4].toDouble(), curve[i + 5].toDouble()));
    }
    const SpringCurve spring { 0.30, 0.70 };
    const double duration = spring.settlingTime();
    for (double p : { 0.1, 0.25, 0.5, 0.8 })
        EXPECT_NEAR(easing.valueForProgress(p), spring.value(p * duration), 0.02) << p;
    EXPECT_NEAR(easing.valueForProgress(1.0), 1.0, 1e-6);
    EXPECT_EQ(token.value(QStringLiteral("duration")).toInt(), int(std::lround(duration * 1000)));
}

TEST(Motion, PlainCurvesCarryTheirDurations)
{
    Motion motion;
    EXPECT_EQ(motion.easeInOutShort().value(QStringLiteral("duration")).toInt(), 150);
    EXPECT_EQ(motion.easeInShort().value(QStringLiteral("duration")).toInt(), 180);
    EXPECT_EQ(motion.easeOutShort().value(QStringLiteral("duration")).toInt(), 220);
    EXPECT_EQ(
        motion.easeOutShort().value(QStringLiteral("type")).toInt(), int(QEasingCurve::OutQuad));
}

} // namespace
} // namespace lumavert
