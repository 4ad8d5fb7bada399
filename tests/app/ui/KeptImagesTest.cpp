#include "app/ui/KeptImages.h"
#include "app/ui/PaintKit.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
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

// A shape blurred at the least height and stretched along its straight sides is the shape
// blurred at its whole height, to rounding; capsules and short shapes are blurred whole.
TEST(KeptImages, AStretchedBlurIsTheWholeBlur)
{
    struct Case
    {
        double height;
        double radius;
        double blur;
        double offset;
    };
    const Case cases[] = {
        { 300, 22, 14, 8 },
        { 300.5, 22, 2, 1 },
        { 180, 12, 16, 6 },
        { 200, 0, 3.5, 0 },
        { 120, -1, 14, 8 },
        { 40, 22, 14, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.radius) + " "
            + std::to_string(c.blur));
        const int margin = 24;
        const QSize canvas(200, int(std::ceil(c.height)) + 2 * margin);
        const QRectF shape(margin, margin, 200 - 2 * margin, c.height);
        const auto blurred = [&](int height) {
            QImage image(canvas.width(), height, QImage::Format_Alpha8);
            image.fill(0);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(
                PaintKit::roundedShape(shape.adjusted(0, 0, 0, height - canvas.height()), c.radius)
                    .translated(0, c.offset),
                Qt::black);
            p.end();
            PaintKit::blur(image, c.blur);
            return image;
        };
        const auto [top, bottom] = KeptImages::straightRows(
            shape.translated(0, c.offset), c.radius, PaintKit::blurReach(c.blur), canvas.height());
        KeptImages kept;
        int heightMade = 0;
        const QImage stretched = kept.stretched({}, canvas, top, bottom, [&](int height) {
            heightMade = height;
            return blurred(height);
        });
        if (c.radius < 0 || c.height < 100)
            EXPECT_EQ(heightMade, canvas.height());
        else
            EXPECT_LT(heightMade, canvas.height() * 2 / 3);
        const QImage whole = blurred(canvas.height());
        ASSERT_EQ(stretched.size(), whole.size());
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                ASSERT_NEAR(stretched.constScanLine(y)[x], whole.constScanLine(y)[x], 1)
                    << x << "," << y;
    }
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
