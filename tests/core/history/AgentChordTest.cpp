#include "core/history/AgentChord.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;

TEST(AgentChord, WindowBoundaries)
{
    struct Case
    {
        double down;
        double now;
        bool inside;
    };
    const Case cases[] = {
        { 0.0, 0.0, true },
        { 0.0, 0.3, true },
        { 0.0, 0.31, false },
        { 0.0, 0.2999, true },
        { 5.0, 4.0, true },
        { 1000.25, 1000.55, true },
        { 1000.25, 1000.6, false },
        { 0.0, std::nan(""), false },
    };
    for (const Case& c : cases) {
        AgentChord chord;
        chord.talkKeyDown(c.down);
        EXPECT_EQ(chord.withinWindow(c.now), c.inside) << c.down << " → " << c.now;
    }
    EXPECT_EQ(AgentChord::window, 0.3);
}

TEST(AgentChord, DownTimeFollowsTheTalkKey)
{
    AgentChord chord;
    for (double now : { -1.0, 0.0, 0.1, 1e9 })
        EXPECT_FALSE(chord.withinWindow(now));

    chord.talkKeyDown(10.0);
    chord.talkKeyUp();
    EXPECT_FALSE(chord.talkDownAt.has_value());
    EXPECT_FALSE(chord.withinWindow(10.1));

    chord.talkKeyDown(10.0);
    chord.talkKeyDown(20.0); // the latest key-down counts
    EXPECT_TRUE(chord.withinWindow(20.2));
}

TEST(AgentChord, ModifierPerTalkKey)
{
    using K = KeyEvents::Key;
    const AgentChord::Modifier control { KeyEvents::control, { K::leftControl, K::rightControl } };
    const AgentChord::Modifier shift { KeyEvents::shift, { K::leftShift, K::rightShift } };
    EXPECT_EQ(AgentChord::modifier(HotkeyKey::fn), control);
    EXPECT_EQ(AgentChord::modifier(HotkeyKey::rightCommand), control);
    EXPECT_EQ(AgentChord::modifier(HotkeyKey::rightOption), control);
    EXPECT_EQ(AgentChord::modifier(HotkeyKey::rightControl), shift);
}
