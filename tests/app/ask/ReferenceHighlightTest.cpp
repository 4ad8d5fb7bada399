#include "app/ask/ReferenceHighlight.h"
#include "app/ask/InkArrow.h"
#include "app/ask/ReferenceMarks.h"

#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace lumavert {
namespace {

using Box = AgentReference::Box;

// Texts found on screen, each at its rectangles; a gate can hold every search.
class FakeFinder final : public ReferenceHighlight::Finder
{
public:
    std::vector<QRectF> find(const QString& text, qint32, const QList<QRectF>&) override
    {
        if (gate)
            gate->wait();
        std::lock_guard lock(mutex);
        asked << text;
        return found.value(text);
    }

    std::mutex mutex;
    QMap<QString, std::vector<QRectF>> found;
    QStringList asked;
    test::Gate* gate = nullptr;
};

class FakeMarks final : public ReferenceHighlight::Marks
{
public:
    void show(const std::vector<QRectF>& rectangles) override { shown.push_back(rectangles); }
    void clear() override { ++clears; }

    std::vector<std::vector<QRectF>> shown;
    int clears = 0;
};

class ReferenceHighlightTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeFinder> finder = std::make_shared<FakeFinder>();
    std::shared_ptr<FakeMarks> marks = std::make_shared<FakeMarks>();
    ReferenceHighlight highlight { finder, marks };
    QSignalSpy shown { &highlight, &ReferenceHighlight::shown };
    const std::vector<QRectF> oneShot { QRectF(0, 0, 1000, 800) };
    const QList<QRectF> screens { QRectF(0, 0, 1000, 800) };
};

TEST_F(ReferenceHighlightTest, foundTextIsMarkedByLineElseTheBoxIsUsed)
{
    finder->found[QStringLiteral("on screen")] = { QRectF(10, 10, 80, 16), QRectF(10, 30, 40, 16) };
    const std::vector<AgentReference> references {
        // Found: its box is ignored.
        { QStringLiteral("on screen"), Box { 1, 0, 0, 10, 10 } },
        // Not found: its box on the first shot.
        { QStringLiteral("only boxed"), Box { 1, 100, 200, 300, 400 } },
        // Neither: nothing, yet it is counted as asked.
        { QStringLiteral("nowhere"), std::nullopt },
        // A box on a shot the request did not have.
        { QStringLiteral("second screen"), Box { 2, 100, 200, 300, 400 } },
    };
    highlight.show(references, 77, oneShot, screens);
    ASSERT_TRUE(test::spinUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(shown.at(0).at(0).toInt(), 4);
    EXPECT_EQ(shown.at(0).at(1).toInt(), 3);
    ASSERT_EQ(marks->shown.size(), 1u);
    EXPECT_EQ(marks->shown[0],
        (std::vector<QRectF> {
            QRectF(10, 10, 80, 16), QRectF(10, 30, 40, 16), QRectF(200, 80, 200, 160) }));
    EXPECT_EQ(finder->asked.size(), 4);
}

TEST_F(ReferenceHighlightTest, anEmptyShowOnlyClears)
{
    highlight.show({}, 77, oneShot, screens);
    EXPECT_EQ(marks->clears, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(marks->shown.empty());
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(ReferenceHighlightTest, aClearOrANewerShowDropsWhatAnOlderShowFinds)
{
    finder->found[QStringLiteral("first")] = { QRectF(1, 1, 10, 10) };
    finder->found[QStringLiteral("second")] = { QRectF(2, 2, 20, 20) };
    test::Gate gate;
    finder->gate = &gate;
    highlight.show({ { QStringLiteral("first"), std::nullopt } }, 77, oneShot, screens);
    ASSERT_TRUE(gate.hasWaiter());
    highlight.clear();
    highlight.show({ { QStringLiteral("second"), std::nullopt } }, 77, oneShot, screens);
    gate.open();
    ASSERT_TRUE(test::spinUntil([&] {
        std::lock_guard lock(finder->mutex);
        return finder->asked.size() == 2 && shown.count() == 1;
    }));
    QCoreApplication::processEvents();
    ASSERT_EQ(marks->shown.size(), 1u);
    EXPECT_EQ(marks->shown[0], (std::vector<QRectF> { QRectF(2, 2, 20, 20) }));

    // A clear while the only show still searches leaves the screen empty.
    test::Gate held;
    finder->gate = &held;
    highlight.show({ { QStringLiteral("first"), std::nullopt } }, 77, oneShot, screens);
    ASSERT_TRUE(held.hasWaiter());
    highlight.clear();
    held.open();
    ASSERT_TRUE(test::spinUntil([&] {
        std::lock_guard lock(finder->mutex);
        return finder->asked.size() == 3;
    }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(marks->shown.size(), 1u);
}

TEST(ReferenceMarksTest, aMarkSitsAroundItsTextWithItsMargin)
{
    EXPECT_EQ(ReferenceMarks::frameFor(QRectF(200, 80, 200, 160)), QRectF(196, 77, 208, 166));
    // The settling outline starts larger and ends inside the window.
    const QRectF settled = ReferenceMarks::outline(QSizeF(100, 40), 1).boundingRect();
    const QRectF unsettled = ReferenceMarks::outline(QSizeF(100, 40), 1.06).boundingRect();
    EXPECT_GT(unsettled.width(), settled.width());
    EXPECT_TRUE(QRectF(0, 0, 100, 40).contains(settled));
}

TEST(InkArrowTest, theArcRisesAboveBothEndsAndLandsOnTheTarget)
{
    const QPointF start(100, 500);
    const QPointF target(500, 400);
    const double distance = std::hypot(400.0, 100.0);
    EXPECT_EQ(InkArrow::control(start, target), QPointF(300, 400 - distance * 0.25));
    // Long flights rise at most 120 pixels.
    EXPECT_EQ(InkArrow::control(QPointF(0, 500), QPointF(2000, 500)).y(), 380);

    const InkArrow::Pose first = InkArrow::pose(start, target, 0);
    EXPECT_EQ(first.centre, start);
    // Heading up and to the right at first (screen y grows downward).
    EXPECT_GT(std::cos(first.angle), 0);
    EXPECT_LT(std::sin(first.angle), 0);
    const InkArrow::Pose last = InkArrow::pose(start, target, 1.3);
    EXPECT_EQ(last.centre, target);
    // Coming down onto the target.
    EXPECT_GT(std::sin(last.angle), 0);
    // Ease in and out: at mid-time the arrow is at the arc's middle.
    const InkArrow::Pose middle = InkArrow::pose(start, target, 0.5);
    EXPECT_NEAR(middle.centre.x(), 300, 1e-9);
    EXPECT_LT(middle.centre.y(), 400);
}

TEST(InkArrowTest, theOutlineWavesThenRunsStraightIntoItsHead)
{
    const QPainterPath outline = InkArrow::path(QRectF(0, 0, 34, 18));
    const QRectF bounds = outline.boundingRect();
    EXPECT_NEAR(bounds.left(), 2, 1e-9);
    EXPECT_NEAR(bounds.right(), 32, 1e-9);
    EXPECT_NEAR(bounds.top(), 9 - 4, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 9 + 4, 1e-9);
}

} // namespace
} // namespace lumavert
