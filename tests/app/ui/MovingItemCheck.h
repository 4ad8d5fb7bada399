#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace lumavert {

// A moving painted item's clock runs only while the item shows and moves: hiding it, a still frame
// time, reduce motion and each of the item's own `stills` stop it, and undoing them starts it
// again. `move` sets what makes an item move that stands still at rest.
template<class Item>
void expectClockOnlyWhileShownAndMoving(const std::vector<std::function<void(Item&)>>& stills = {},
    const std::function<void(Item&)>& move = {})
{
    const double followClock = std::numeric_limits<double>::quiet_NaN();
    Item item;
    if (move)
        move(item);
    // QML sets the inputs when it makes the item; any of them wakes the clock.
    item.setFrameTime(followClock);
    EXPECT_TRUE(item.animating());
    item.setVisible(false);
    EXPECT_FALSE(item.animating()) << "hidden";
    item.setVisible(true);
    EXPECT_TRUE(item.animating()) << "shown again";
    item.setFrameTime(12.5);
    EXPECT_FALSE(item.animating()) << "still frame";
    item.setFrameTime(followClock);
    EXPECT_TRUE(item.animating());
    item.setReduceMotion(true);
    EXPECT_FALSE(item.animating()) << "reduce motion";
    item.setVisible(false);
    item.setVisible(true);
    EXPECT_FALSE(item.animating()) << "shown again under reduce motion";
    item.setReduceMotion(false);
    EXPECT_TRUE(item.animating());
    for (std::size_t i = 0; i < stills.size(); ++i) {
        Item still;
        if (move)
            move(still);
        still.setFrameTime(followClock);
        stills[i](still);
        EXPECT_FALSE(still.animating()) << "still case " << i;
    }
}

} // namespace lumavert
