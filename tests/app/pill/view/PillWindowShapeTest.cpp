#include "app/pill/PillWindow.h"
#include "platform/fake/FakeWindowShape.h"

#include <QCoreApplication>
#include <QRegion>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert {
namespace {

QRegion regionOf(const std::optional<std::vector<QRect>>& rects)
{
    QRegion region;
    for (const QRect& rect : rects.value_or(std::vector<QRect> {}))
        region += rect;
    return region;
}

// Offscreen a compositor is taken to run: the case where a compositor that shadows every window
// would shadow the whole clear 820 × 160 box.
TEST(PillWindowShapeTest, TheWindowIsCutToWhatItDrawsAndItsSoftEdgeAndRefusesShadows)
{
    auto shapes = std::make_shared<FakeWindowShape>();
    WindowShape::install(shapes);
    {
        PillWindow window;
        const QRectF bar(300, 110, 220, 40);
        window.setDrawnShapes({ { bar, 20 } });
        window.setInputRect(bar);
        window.show();
        QCoreApplication::processEvents();
        const quint64 id = window.winId();

        ASSERT_TRUE(shapes->given(id, WindowShape::Kind::bounding));
        ASSERT_TRUE(shapes->shape(id, WindowShape::Kind::bounding)) << "not the whole window";
        const QRegion drawn = regionOf(shapes->shape(id, WindowShape::Kind::bounding));
        const double edge = PillWindow::softEdge;
        const struct
        {
            const char* where;
            QPoint point;
            bool kept;
        } cases[] = {
            { "the bar's middle", bar.center().toPoint(), true },
            { "inside the soft edge, left of the bar",
                QPoint(int(bar.left() - edge / 2), int(bar.center().y())), true },
            { "past the soft edge, above the bar",
                QPoint(int(bar.center().x()), int(bar.top() - edge - 2)), false },
            { "the window's corner", QPoint(2, 2), false },
            { "the window's bottom right", QPoint(818, 158), false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(drawn.contains(c.point), c.kept) << c.where;
        EXPECT_EQ(
            regionOf(shapes->shape(id, WindowShape::Kind::input)), QRegion(bar.toAlignedRect()));
        EXPECT_TRUE(shapes->shadowRefused.contains(id));

        // The active pill grows: the cut follows it.
        const QRectF pill(200, 60, 420, 90);
        window.setDrawnShapes({ { pill, 30 } });
        const QRegion grown = regionOf(shapes->shape(id, WindowShape::Kind::bounding));
        EXPECT_TRUE(grown.contains(pill.topLeft().toPoint() + QPoint(30, 2)));
        EXPECT_FALSE(grown.contains(QPoint(2, 2)));
    }
    WindowShape::install({});
}

} // namespace
} // namespace lumavert
