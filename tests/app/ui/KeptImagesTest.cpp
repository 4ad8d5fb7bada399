#include "app/ui/KeptImages.h"
#include "app/ui/PaintKit.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace lumavert {
namespace {

// A picture whose one pixel says which key made it, so a wrong one handed back shows.
QImage marked(double tag)
{
    QImage image(1, 1, QImage::Format_Alpha8);
    image.fill(int(tag));
    return image;
}

TEST(KeptImages, APictureIsReusedForItsKeyAndRemadeForAnotherOrOnceDropped)
{
    // Two kept at most; the least recently used goes first.
    KeptImages kept(2);
    struct Step
    {
        double size;
        bool made;
    };
    const Step steps[] = {
        { 100, true },
        { 100, false },
        { 120, true },
        { 100, false }, // now the most recent: 120 goes next
        { 140, true },
        { 100, false },
        { 120, true },
        { 140, true },
    };
    int made = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.size);
        bool ran = false;
        const QImage& image = kept.image({ step.size, 50 }, [&] {
            ran = true;
            return marked(step.size);
        });
        EXPECT_EQ(ran, step.made);
        made += step.made ? 1 : 0;
        EXPECT_EQ(kept.made(), made);
        EXPECT_EQ(image.constScanLine(0)[0], uchar(step.size));
    }
    // Every part of the key counts, not only the first.
    bool ran = false;
    kept.image({ 140, 51 }, [&] {
        ran = true;
        return marked(1);
    });
    EXPECT_TRUE(ran);
}

// Coverage blurred in one channel is the alpha of the same shape blurred in black, at widths
// whose rows are padded and at sizes smaller than the blur.
TEST(PaintKitBlur, CoverageAloneBlursAsItsBlackTwin)
{
    struct Case
    {
        int width;
        int height;
        double radius;
    };
    const Case cases[] = { { 1, 1, 4 }, { 3, 5, 14 }, { 37, 21, 3.5 }, { 130, 61, 16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        QImage black(c.width, c.height, QImage::Format_ARGB32_Premultiplied);
        black.fill(Qt::transparent);
        QImage coverage(c.width, c.height, QImage::Format_Alpha8);
        coverage.fill(0);
        for (QImage* image : { &black, &coverage }) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(PaintKit::roundedShape(
                           QRectF(c.width * 0.2, c.height * 0.3, c.width * 0.5, c.height * 0.6), 6),
                Qt::black);
        }
        PaintKit::blur(black, c.radius);
        PaintKit::blur(coverage, c.radius);
        ASSERT_EQ(coverage.format(), QImage::Format_Alpha8);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(coverage.constScanLine(y)[x], qAlpha(black.pixel(x, y))) << x << "," << y;
    }
}

// An opaque square spreads into a round spot: the same along its row as down its column, even
// on both sides, and nothing of it lost but rounding.
TEST(PaintKitBlur, APointSpreadsEvenlyEveryWay)
{
    for (const auto format : { QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8 }) {
        SCOPED_TRACE(int(format));
        QImage image(41, 41, format);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.fillRect(17, 17, 7, 7, Qt::black);
        }
        PaintKit::blur(image, 6);
        const auto alpha = [&image](int x, int y) { return image.pixelColor(x, y).alpha(); };
        int total = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x)
                total += alpha(x, y);
        EXPECT_NEAR(total, 49 * 255, 41 * 41 / 2);
        EXPECT_LT(alpha(20, 20), 255);
        EXPECT_GT(alpha(20, 20), alpha(26, 20));
        EXPECT_GT(alpha(28, 20), 0);
        for (int d = 1; d <= 12; ++d) {
            SCOPED_TRACE(d);
            EXPECT_EQ(alpha(20 - d, 20), alpha(20 + d, 20));
            EXPECT_EQ(alpha(20, 20 - d), alpha(20, 20 + d));
            EXPECT_EQ(alpha(20 + d, 20), alpha(20, 20 + d));
        }
    }
}

} // namespace
} // namespace lumavert
