#include "core/base/HotkeyKey.h"
#include "core/base/WritingToolsTrigger.h"
#include "core/input/EscapeRoute.h"

#include <gtest/gtest.h>

#include <tuple>

namespace lumavert {
namespace {

struct KeyRow
{
    HotkeyKey key;
    qint64 code;
    quint64 mask;
    const char* display;
};

TEST(HotkeyKeyCodes, EachKeyHasItsCodeMaskAndName)
{
    const KeyRow rows[] = {
        { HotkeyKey::fn, 63, 0x800000, "fn \U0001F310" },
        { HotkeyKey::rightCommand, 54, 0x10, "Right Super" },
        { HotkeyKey::rightOption, 61, 0x40, "Right Alt" },
        { HotkeyKey::rightControl, 62, 0x2000, "Right Ctrl" },
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(rawValue(row.key).toStdString());
        EXPECT_EQ(keyCode(row.key), row.code);
        EXPECT_EQ(deviceFlagMask(row.key), row.mask);
        EXPECT_EQ(displayName(row.key), QString::fromUtf8(row.display));
        EXPECT_TRUE(isDown(row.key, row.mask | 0x100));
        EXPECT_FALSE(isDown(row.key, 0x1E0100 & ~row.mask));
    }
}

TEST(HotkeyKeyCodes, RightKeyIsToldFromItsLeftTwin)
{
    // Left Control sets the generic control bit and its own device bit 0x1, never 0x2000.
    EXPECT_FALSE(isDown(HotkeyKey::rightControl, 0x40000 | 0x1));
    EXPECT_TRUE(isDown(HotkeyKey::rightControl, 0x40000 | 0x2000));
    // Left Option is 0x20, right Option 0x40.
    EXPECT_FALSE(isDown(HotkeyKey::rightOption, 0x80000 | 0x20));
}

TEST(HotkeyKeyCodes, OnlyTheGlobeKeyDownOfFnIsAnEcho)
{
    EXPECT_TRUE(isEcho(HotkeyKey::fn, 179));
    EXPECT_FALSE(isEcho(HotkeyKey::fn, 63));
    EXPECT_FALSE(isEcho(HotkeyKey::rightControl, 179));
}

TEST(WritingToolsTriggerKeys, TitlesKeysAndReconciliation)
{
    EXPECT_EQ(key(WritingToolsTrigger::doubleTapRightOption), HotkeyKey::rightOption);
    EXPECT_EQ(key(WritingToolsTrigger::doubleTapRightCommand), HotkeyKey::rightCommand);
    EXPECT_EQ(key(WritingToolsTrigger::shortcutOnly), std::nullopt);
    EXPECT_EQ(title(WritingToolsTrigger::shortcutOnly), "Shortcut only");
    EXPECT_EQ(title(WritingToolsTrigger::doubleTapRightOption), "Double-tap Right Alt");

    // A trigger never lands on the talk key itself.
    for (HotkeyKey talk : kAllHotkeyKeys) {
        for (WritingToolsTrigger trigger : kAllWritingToolsTriggers)
            EXPECT_NE(key(reconciled(talk, trigger)), talk);
    }
    EXPECT_EQ(reconciled(HotkeyKey::rightOption, WritingToolsTrigger::doubleTapRightOption),
        WritingToolsTrigger::doubleTapRightCommand);
    EXPECT_EQ(reconciled(HotkeyKey::rightOption, WritingToolsTrigger::shortcutOnly),
        WritingToolsTrigger::shortcutOnly);
}

TEST(EscapeRouting, RoutesByPriority)
{
    using R = EscapeRoute;
    // session active, external session, window wants Escape, modifier held → route
    const std::tuple<bool, bool, bool, bool, R> rows[] = {
        { true, false, false, false, R::session },
        { true, true, true, true, R::session },
        { false, true, false, false, R::external },
        { false, true, true, true, R::external },
        { false, false, true, false, R::window },
        { false, false, true, true, R::app },
        { false, false, false, false, R::app },
        { false, false, false, true, R::app },
    };
    for (const auto& [session, external, window, modified, route] : rows) {
        EXPECT_EQ(EscapeRouting::route(session, external, window, modified), route)
            << session << external << window << modified;
    }
}

} // namespace
} // namespace lumavert
