#include "app/writing/lens/LensRegion.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct DragCase
{
    const char* name;
    std::optional<QPointF> start;
    QPointF end;
    std::optional<QRectF> box;
};

TEST(LensRegionTest, DragBecomesABoxOnlyWhenBothSidesReachEightPoints)
{
    const DragCase cases[] = {
        { "click without a drag", QPointF(40, 40), QPointF(40, 40), std::nullopt },
        { "7.9 wide", QPointF(40, 40), QPointF(47.9, 90), std::nullopt },
        { "7.9 tall", QPointF(40, 40), QPointF(90, 47.9), std::nullopt },
        { "exactly 8", QPointF(40, 40), QPointF(48, 48), QRectF(40, 40, 8, 8) },
        { "dragged up and left", QPointF(200, 150), QPointF(100, 100), QRectF(100, 100, 100, 50) },
        { "mouse-up without a press", std::nullopt, QPointF(100, 100), std::nullopt },
    };
    for (const DragCase& c : cases)
        EXPECT_EQ(LensRegion::dragBox(c.start, c.end), c.box) << c.name;
}

struct ScreenCase
{
    const char* name;
    QRectF box;
    std::optional<qsizetype> screen;
};

TEST(LensRegionTest, BoxIsReadFromTheScreenHoldingItsCentreElseTheFirstItTouches)
{
    // Two screens side by side, the second taller and reaching above the first.
    const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, -360, 2560, 1440) };
    const ScreenCase cases[] = {
        { "inside the first", QRectF(100, 100, 300, 200), 0 },
        { "across, centre on the second", QRectF(1800, 100, 400, 100), 1 },
        { "across, centre on the first", QRectF(1700, 100, 400, 100), 0 },
        { "centre on no screen, touching the second", QRectF(1900, -400, 100, 100), 1 },
        { "below the first, centre outside every screen", QRectF(100, 1050, 100, 200), 0 },
        { "on no screen at all", QRectF(-500, -500, 100, 100), std::nullopt },
    };
    for (const ScreenCase& c : cases)
        EXPECT_EQ(LensRegion::screenFor(c.box, screens), c.screen) << c.name;
    EXPECT_EQ(LensRegion::screenFor(QRectF(0, 0, 10, 10), {}), std::nullopt);
}

TEST(LensRegionTest, ClippedBoxIsWholeOutwardsAndNoneWhenTooLittleRemains)
{
    const QRect screen(1920, -360, 2560, 1440);
    EXPECT_EQ(LensRegion::clippedBox(QRectF(1800, 100.4, 400.2, 99.2), screen),
        QRect(1920, 100, 281, 100));
    EXPECT_EQ(LensRegion::clippedBox(QRectF(1913, 0, 14, 50), screen), std::nullopt)
        << "7 points on the screen";
    EXPECT_EQ(
        LensRegion::clippedBox(QRectF(4400, 1000, 200, 200), screen), QRect(4400, 1000, 80, 80));
}

TEST(LensRegionTest, PicturesAreTakenAtTwoPixelsPerPointAtLeast)
{
    EXPECT_EQ(LensRegion::captureScale(1), 2);
    EXPECT_EQ(LensRegion::captureScale(2), 2);
    EXPECT_EQ(LensRegion::captureScale(3), 3);
}

TEST(LensRegionTest, StoredPictureKeepsItsLongestSideAtMost2000)
{
    EXPECT_EQ(LensRegion::storedSize(QSize(3000, 1200)), QSize(2000, 800));
    EXPECT_EQ(LensRegion::storedSize(QSize(1200, 3001)), QSize(799, 2000));
    EXPECT_EQ(LensRegion::storedSize(QSize(1800, 1200)), QSize(1800, 1200));
    EXPECT_EQ(LensRegion::storedSize(QSize(2000, 2000)), QSize(2000, 2000));
}

TEST(LensRegionTest, HintCapsuleIsCentredWithItsLowerEdge120PointsFromTheTop)
{
    const QRectF capsule = LensRegion::hintCapsule(1000, QSizeF(300, 18));
    EXPECT_EQ(capsule, QRectF(332, 86, 336, 34));
    EXPECT_DOUBLE_EQ(capsule.bottom(), 120);
    EXPECT_DOUBLE_EQ(capsule.center().x(), 500);
}

TEST(LensRegionTest, LineBoxesAreNormalisedToThePicture)
{
    const QList<TextRecognizer::Line> lines {
        { QStringLiteral("a"), QRect(100, 50, 200, 25) },
        { QStringLiteral("b"), QRect(0, 0, 400, 200) },
    };
    const QList<QRectF> boxes = LensRegion::normalisedBoxes(lines, QSize(400, 200));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], QRectF(0.25, 0.25, 0.5, 0.125));
    EXPECT_EQ(boxes[1], QRectF(0, 0, 1, 1));
}

TEST(LensRegionTest, ArabicScriptIsPreferredByPersianArabicAndUrduReaders)
{
    const std::pair<QStringList, bool> cases[] = {
        { { QStringLiteral("fa-IR"), QStringLiteral("en-US") }, true },
        { { QStringLiteral("en-GB"), QStringLiteral("ar") }, true },
        { { QStringLiteral("ur-PK") }, true },
        { { QStringLiteral("en-US"), QStringLiteral("de-DE") }, false },
        { {}, false },
    };
    for (const auto& [languages, preferred] : cases)
        EXPECT_EQ(LensRegion::prefersArabicScript(languages), preferred)
            << languages.join(',').toStdString();
}

} // namespace
} // namespace lumavert
