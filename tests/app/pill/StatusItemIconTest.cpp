#include "app/pill/StatusItemIcon.h"
#include "app/pill/StatusItemController.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Opaque pixels in one column of the 18 x 18 icon, at 4 device pixels per point.
int inkedRows(const QImage& image, double xPoints)
{
    const int x = int(xPoints * 4);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return rows;
}

TEST(StatusItemIconTest, BarsStandOnTheMiddleAtTheirHeights)
{
    const QImage image = StatusItemIcon::draw(StatusItemIcon::still(false, false), Qt::white, 4);
    ASSERT_EQ(image.size(), QSize(72, 72));
    // Five bars from x 2.4, 2.9 apart: heights 0.3, 0.6, 1.0, 0.6, 0.3 of 7 points.
    const double centres[] = { 3.2, 6.1, 9.0, 11.9, 14.8 };
    const double heights[] = { 2.1, 4.2, 7.0, 4.2, 2.1 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(inkedRows(image, centres[i]), heights[i] * 4, 2) << i;
    // Between two bars only the outline crosses the column: its two strokes.
    EXPECT_LE(inkedRows(image, 4.65), 12);
    // The colour is the one asked for, here the panel's white text.
    const QRgb middle = image.pixel(36, 36);
    EXPECT_EQ(qRed(middle), 255);
    EXPECT_EQ(qAlpha(middle), 255);
}

TEST(StatusItemIconTest, PausedMarkIsHalfOpaqueAndAttentionCutsADot)
{
    const QImage paused = StatusItemIcon::draw(StatusItemIcon::still(true, true), Qt::black, 4);
    EXPECT_NEAR(qAlpha(paused.pixel(36, 36)), 128, 2);
    // No dot while paused: its upper half, above the outline, stays clear.
    EXPECT_EQ(qAlpha(paused.pixel(15 * 4, int((18 - 15.5) * 4))), 0);
    // Where the ring will be cut, the outline is drawn.
    EXPECT_GT(qAlpha(paused.pixel(12 * 4, (18 - 14) * 4)), 0);

    const QImage attention = StatusItemIcon::draw(StatusItemIcon::still(false, true), Qt::black, 4);
    // The dot around (15, 14) from the bottom left is inked; the ring around it cuts the outline.
    EXPECT_EQ(qAlpha(attention.pixel(15 * 4, int((18 - 15.5) * 4))), 255);
    EXPECT_EQ(qAlpha(attention.pixel(12 * 4, (18 - 14) * 4)), 0);
}

TEST(StatusItemIconTest, StillMarkShowsTheBrandMarkInTheInkColour)
{
    // A template twice as wide as tall: drawn 16 x 8 points in the middle of the box.
    QImage brand(64, 32, QImage::Format_ARGB32);
    brand.fill(QColor(10, 20, 30, 255));
    const QImage still
        = StatusItemIcon::draw(StatusItemIcon::still(false, false), Qt::green, 4, brand);
    EXPECT_EQ(still.pixelColor(2 * 4, 9 * 4).rgb(), QColor(Qt::green).rgb());
    EXPECT_EQ(qAlpha(still.pixel(9 * 4, int(4.5 * 4))), 0);
    EXPECT_EQ(qAlpha(still.pixel(int(0.5 * 4), 9 * 4)), 0);

    const QImage paused
        = StatusItemIcon::draw(StatusItemIcon::still(true, false), Qt::green, 4, brand);
    EXPECT_NEAR(qAlpha(paused.pixel(2 * 4, 9 * 4)), 128, 2);

    // Animated frames keep their bars whatever the brand.
    const QImage listening
        = StatusItemIcon::draw(StatusItemIcon::listening(0.5f, 0), Qt::green, 4, brand);
    EXPECT_EQ(qAlpha(listening.pixel(2 * 4, 9 * 4)), 0);
}

TEST(StatusItemIconTest, AnimatedFramesFollowTheirFormulas)
{
    // Silence still draws every bar at least 1.6 points tall.
    for (qint64 frame : { 0, 1, 7 }) {
        for (double value : StatusItemIcon::listening(0, frame).bars) {
            EXPECT_GE(value, 0.12);
            EXPECT_GE(StatusItemIcon::barHeight(value), 1.6);
        }
    }
    // Full level, frame 0: the middle bar is 1.0 * (0.2 sin(2.8) + 0.8) * 1.3.
    EXPECT_NEAR(
        StatusItemIcon::listening(1.5f, 0).bars[2], (0.2 * std::sin(2.8) + 0.8) * 1.3, 1e-9);
    EXPECT_EQ(StatusItemIcon::barHeight(1.2), 7);
    // The processing wave moves right: bar k at frame f equals bar k+1 at frame f+1.
    const auto now = StatusItemIcon::processing(3).bars;
    const auto next = StatusItemIcon::processing(4).bars;
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(now[k], next[k + 1]);
    EXPECT_DOUBLE_EQ(StatusItemIcon::processing(0).bars[0], 0.25);
}

TEST(StatusItemTextTest, LastDictationTitleElapsedTextAndEscaping)
{
    const QString fortyFour(44, QLatin1Char('x'));
    EXPECT_EQ(StatusItemController::lastDictationTitle(fortyFour),
        QStringLiteral("\u201C") + fortyFour + QStringLiteral("\u201D"));
    EXPECT_EQ(StatusItemController::lastDictationTitle(fortyFour + "y"),
        QStringLiteral("\u201C") + QString(43, QLatin1Char('x')) + QStringLiteral("…\u201D"));
    // Characters, not UTF-16 units.
    const QString flags = QString::fromUtf8("🇫🇷").repeated(44);
    EXPECT_EQ(StatusItemController::lastDictationTitle(flags),
        QStringLiteral("\u201C") + flags + QStringLiteral("\u201D"));

    const struct
    {
        qint64 seconds;
        const char* text;
    } times[] = { { -5, "0:00" }, { 0, "0:00" }, { 65, "1:05" }, { 3599, "59:59" },
        { 3600, "1:00:00" }, { 36061, "10:01:01" } };
    for (const auto& t : times)
        EXPECT_EQ(StatusItemController::elapsedText(t.seconds), t.text) << t.seconds;

    EXPECT_EQ(StatusItemController::escapedForMenu("R&D & more_v2", false), "R&&D && more_v2");
    // Qt turns the first "&" into the host's mnemonic mark and passes the others on.
    EXPECT_EQ(StatusItemController::escapedForMenu("R&D & more_v2", true), "&R&D & more__v2");
    EXPECT_EQ(StatusItemController::escapedForMenu("plain_v2", true), "plain__v2");
}

} // namespace
} // namespace lumavert
