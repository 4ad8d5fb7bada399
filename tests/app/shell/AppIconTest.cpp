#include "app/shell/AppIcon.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <malloc.h>

namespace lumavert {
namespace {

int whitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 230 && c.green() > 230 && c.blue() > 230 && c.alpha() > 230;
        }
    return count;
}

bool sameRows(const QImage& a, const QImage& b, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

TEST(AppIcon, TheBuiltInIconDraws)
{
    const QImage icon = AppIcon::image();
    ASSERT_EQ(icon.size(), QSize(AppIcon::size, AppIcon::size));
    // The rounded face is opaque in the middle and clear in the corners.
    EXPECT_EQ(icon.pixelColor(256, 256).alpha(), 255);
    EXPECT_EQ(icon.pixelColor(2, 2).alpha(), 0);
}

TEST(AppIcon, TheDevelopmentBadgeSitsNearTheBottomAndReadsInWhite)
{
    const QImage icon = AppIcon::image();
    const QImage badged = AppIcon::withDevBadge(icon);
    ASSERT_EQ(badged.size(), icon.size());

    // Above the badge (from 0.7 of the height down) and below it (0.9) the icon is untouched.
    EXPECT_TRUE(sameRows(icon, badged, 0, 350));
    EXPECT_TRUE(sameRows(icon, badged, 466, 511));

    // The badge is black at 0.82 over the icon, away from its letters.
    for (const QPoint p : { QPoint(90, 409), QPoint(420, 409), QPoint(256, 364) }) {
        const QColor c = badged.pixelColor(p);
        EXPECT_LE(std::max({ c.red(), c.green(), c.blue() }), 50) << p.x() << "," << p.y();
        EXPECT_EQ(c.alpha(), 255);
    }
    // Its ends are rounded: the corner of its box keeps the icon.
    EXPECT_EQ(badged.pixel(63, 360), icon.pixel(63, 360));

    // "DEV" in white, where the icon itself has none.
    const QRect letters(70, 392, 372, 62);
    EXPECT_EQ(whitePixels(icon, letters), 0);
    EXPECT_GT(whitePixels(badged, letters), 400);
    // Centred: as much white left of the middle as right of it, give or take a letter's stroke.
    const int left = whitePixels(badged, QRect(70, 392, 186, 62));
    const int right = whitePixels(badged, QRect(256, 392, 186, 62));
    EXPECT_LT(std::abs(left - right), (left + right) / 3);
}

// Each window converts every size of the icon for its X property: the icon comes in the sizes
// window lists draw, not the 512 px it is drawn in.
TEST(AppIcon, InstallingSetsTheWindowIconInSmallSizesBadgedForDevelopment)
{
    QList<QSize> expected;
    for (const int side : AppIcon::windowIconSizes)
        expected << QSize(side, side);
    QRgb band[2] = {};
    for (const bool devBuild : { false, true }) {
        SCOPED_TRACE(devBuild);
        AppIcon::install(devBuild);
        const QIcon icon = QGuiApplication::windowIcon();
        EXPECT_EQ(icon.availableSizes(), expected);
        const QImage shown = icon.pixmap(128).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(128, 128));
        // Where the badge's dark band is, a quarter of the drawn icon's (90, 409).
        band[devBuild] = shown.pixel(22, 102);
    }
    EXPECT_LE(std::max({ qRed(band[1]), qGreen(band[1]), qBlue(band[1]) }), 50);
    EXPECT_NE(band[0], band[1]);
}

// The icon engine keeps what it drew for the life of the process: the windows' icon is drawn no
// larger than they need, not in the 512 px a drawing of its own is made in.
TEST(AppIcon, InstallingLeavesNoLargeDrawingBehind)
{
    const auto heapInUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return heap.uordblks + heap.hblkhd;
    };
    // The first drawing opens the icon engine; that is not the question.
    (void)AppIcon::image(16);
    const size_t before = heapInUse();
    AppIcon::install(false);
    // The kept sizes and a 128 px drawing are some 150 KiB; a 512 px drawing alone is 1024.
    EXPECT_LT(heapInUse() - before, 512u * 1024u);
}

} // namespace
} // namespace lumavert
