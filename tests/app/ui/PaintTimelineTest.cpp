#include "app/ui/PaintTimeline.h"
#include "app/ui/AgentOrb.h"
#include "app/ui/LumavertWaveform.h"
#include "app/ui/PillGlow.h"
#include "app/ui/ThinkingDots.h"
#include "tests/app/ui/MovingItemCheck.h"

#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class Blank : public QQuickPaintedItem
{
public:
    void paint(QPainter*) override { }
};

TEST(PaintTimelineTest, RunsWhileTheItemShowsAndMovesAndFollowsShowingByItself)
{
    Blank item;
    bool moving = true;
    PaintTimeline timeline(item, 16ms, [&] { return moving; });
    EXPECT_FALSE(timeline.isRunning()) << "waits for the first follow";
    timeline.follow();
    EXPECT_TRUE(timeline.isRunning());
    item.setVisible(false);
    EXPECT_FALSE(timeline.isRunning());
    item.setVisible(true);
    EXPECT_TRUE(timeline.isRunning());
    moving = false;
    timeline.follow();
    EXPECT_FALSE(timeline.isRunning());
    item.setVisible(false);
    item.setVisible(true);
    EXPECT_FALSE(timeline.isRunning());
}

// A minimized or hidden window draws nothing: its items' clocks would only wake the process.
TEST(PaintTimelineTest, StopsWhileItsWindowIsHiddenOrMinimized)
{
    QQuickWindow window;
    Blank item;
    PaintTimeline timeline(item, 16ms, [] { return true; });
    item.setParentItem(window.contentItem());
    timeline.follow();
    EXPECT_FALSE(timeline.isRunning()) << "a window not shown yet";
    window.show();
    EXPECT_TRUE(timeline.isRunning());
    window.showMinimized();
    EXPECT_FALSE(timeline.isRunning()) << "minimized";
    window.showNormal();
    EXPECT_TRUE(timeline.isRunning()) << "restored";
    window.hide();
    EXPECT_FALSE(timeline.isRunning()) << "hidden";
    window.show();
    EXPECT_TRUE(timeline.isRunning()) << "shown again";
    item.setParentItem(nullptr);
    EXPECT_TRUE(timeline.isRunning()) << "out of its window, its window no longer counts";
}

TEST(PaintTimelineTest, EachMovingItemKeepsItsClockOnlyWhileShownAndMoving)
{
    expectClockOnlyWhileShownAndMoving<ThinkingDots>();
    expectClockOnlyWhileShownAndMoving<LumavertWaveform>();
    // The orb moves while the agent thinks; set on its own clock, so that the change has eased
    // in by the time the real one is followed.
    expectClockOnlyWhileShownAndMoving<AgentOrb>(
        { [](AgentOrb& orb) { orb.setSnapshotMode(true); } }, [](AgentOrb& orb) {
            orb.setFrameTime(-100);
            orb.setThinking(true);
        });
    expectClockOnlyWhileShownAndMoving<PillGlow>({
        [](PillGlow& glow) { glow.setSnapshotMode(true); },
        [](PillGlow& glow) { glow.setSpeed(0); },
        [](PillGlow& glow) { glow.setActive(false); },
        [](PillGlow& glow) { glow.setPillStyle(QStringLiteral("quiet")); },
    });
}

} // namespace
} // namespace lumavert
