#include "core/foundation/HotkeyKey.h"
#include "core/foundation/WritingToolsTrigger.h"
#include "core/input/EscapeRoute.h"

#include <gtest/gtest.h>

#include <tuple>

namespace lumavert {
namespace {

using K = KeyEvents::Key;

struct KeyRow
{
    HotkeyKey key;
    K code;
    KeyEvents::Modifiers mask;
    const char* display;
};

constexpr KeyEvents::Modifiers everyModifier = KeyEvents::control | KeyEvents::shift
    | KeyEvents::alt | KeyEvents::super | KeyEvents::function;

TEST(HotkeyKeyCodes, EachKeyHasItsCodeMaskAndName)
{
    const KeyRow rows[] = {
        { HotkeyKey::fn, K::function, KeyEvents::function, "fn \U0001F310" },
        { HotkeyKey::rightCommand, K::rightSuper, KeyEvents::rightSuper, "Right Super" },
        { HotkeyKey::rightOption, K::rightAlt, KeyEvents::rightAlt, "Right Alt" },
        { HotkeyKey::rightControl, K::rightControl, KeyEvents::rightControl, "Right Ctrl" },
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(rawValue(row.key).toStdString());
        EXPECT_EQ(keyCode(row.key), row.code);
        EXPECT_EQ(deviceFlagMask(row.key), row.mask);
        EXPECT_EQ(displayName(row.key), QString::fromUtf8(row.display));
        EXPECT_TRUE(isDown(row.key, row.mask | KeyEvents::leftShift));
        EXPECT_FALSE(isDown(row.key, everyModifier & ~row.mask));
    }
}

TEST(HotkeyKeyCodes, RightKeyIsToldFromItsLeftTwin)
{
    EXPECT_FALSE(isDown(HotkeyKey::rightControl, KeyEvents::leftControl));
    EXPECT_TRUE(isDown(HotkeyKey::rightControl, KeyEvents::control));
    EXPECT_FALSE(isDown(HotkeyKey::rightOption, KeyEvents::leftAlt));
    EXPECT_FALSE(isDown(HotkeyKey::rightCommand, KeyEvents::leftSuper));
}

TEST(HotkeyKeyCodes, OnlyTheGlobeKeyDownOfFnIsAnEcho)
{
    EXPECT_TRUE(isEcho(HotkeyKey::fn, K::globe));
    EXPECT_FALSE(isEcho(HotkeyKey::fn, K::function));
    EXPECT_FALSE(isEcho(HotkeyKey::rightControl, K::globe));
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

// The desktop's shortcuts fire for either Ctrl or either Alt and never for Super or fn: only
// those two are heard, named without a side, and a stored key that can't be heard gives way to
// its neighbour; from the keyboard every key stays as it is.
TEST(HotkeyKeyCodes, TheDesktopsShortcutsHearOnlyCtrlAndAltOfEitherSide)
{
    struct Row
    {
        HotkeyKey key;
        bool heard;
        HotkeyKey nearest;
        const char* name;
    };
    const Row rows[] = {
        { HotkeyKey::fn, false, HotkeyKey::rightControl, "fn \U0001F310" },
        { HotkeyKey::rightCommand, false, HotkeyKey::rightOption, "Right Super" },
        { HotkeyKey::rightOption, true, HotkeyKey::rightOption, "Alt" },
        { HotkeyKey::rightControl, true, HotkeyKey::rightControl, "Ctrl" },
    };
    const auto shortcuts = TalkKeySource::desktopShortcuts;
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.key).toStdString());
        EXPECT_EQ(canBeHeard(row.key, shortcuts), row.heard);
        EXPECT_EQ(nearestHeard(row.key, shortcuts), row.nearest);
        EXPECT_EQ(displayName(row.key, shortcuts), QString::fromUtf8(row.name));
        EXPECT_TRUE(canBeHeard(row.key, TalkKeySource::keyboard));
        EXPECT_EQ(nearestHeard(row.key, TalkKeySource::keyboard), row.key);
    }
    EXPECT_EQ(talkKeySource(), TalkKeySource::keyboard);
}

// A double tap of Super can't be heard from the desktop's shortcuts, so the writing tools keep
// only their shortcut there, also where a talk key of Alt would move the tap to Super.
TEST(WritingToolsTriggerKeys, ADoubleTapTheDesktopCannotHearLeavesTheShortcut)
{
    using T = WritingToolsTrigger;
    const auto shortcuts = TalkKeySource::desktopShortcuts;
    const std::tuple<HotkeyKey, T, T> rows[] = {
        { HotkeyKey::rightControl, T::doubleTapRightOption, T::doubleTapRightOption },
        { HotkeyKey::rightControl, T::doubleTapRightCommand, T::shortcutOnly },
        { HotkeyKey::rightOption, T::doubleTapRightOption, T::shortcutOnly },
        { HotkeyKey::rightOption, T::shortcutOnly, T::shortcutOnly },
    };
    for (const auto& [talk, stored, used] : rows)
        EXPECT_EQ(reconciled(talk, stored, shortcuts), used) << rawValue(stored).toStdString();
    EXPECT_EQ(title(T::doubleTapRightOption, shortcuts), "Double-tap Alt");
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
