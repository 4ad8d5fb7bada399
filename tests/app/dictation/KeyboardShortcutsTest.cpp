#include "app/dictation/KeyboardShortcuts.h"
#include "platform/fake/FakeGlobalShortcuts.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// A default is stored at a name's first use, once: a cleared default stays cleared after a
// relaunch, and a name without a default stays empty.
TEST(KeyboardShortcutsTest, DefaultsAreStoredOnceAndClearingSticks)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    {
        KeyboardShortcuts shortcuts(defaults);
        EXPECT_EQ(shortcuts.shortcut("quickDraft"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
        EXPECT_EQ(
            shortcuts.shortcut("writingTools"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
        EXPECT_EQ(shortcuts.shortcut("pasteLast"), std::nullopt);
        EXPECT_EQ(defaults->object(KeyboardShortcuts::storageKey("pasteLast")), std::nullopt);
        shortcuts.clear("quickDraft");
        EXPECT_EQ(shortcuts.display("quickDraft"), "");
    }
    KeyboardShortcuts relaunched(defaults);
    EXPECT_EQ(relaunched.shortcut("quickDraft"), std::nullopt);
    EXPECT_EQ(
        relaunched.shortcut("writingTools"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
}

TEST(KeyboardShortcutsTest, OnlyCombinationsThatCannotFireWhileTypingAreRecorded)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool recorded;
    };
    const Case cases[] = {
        { Qt::Key_H, Qt::ControlModifier | Qt::AltModifier, true },
        { Qt::Key_P, Qt::MetaModifier | Qt::ShiftModifier, true },
        { Qt::Key_F8, Qt::NoModifier, true },
        { Qt::Key_H, Qt::NoModifier, false },
        { Qt::Key_H, Qt::ShiftModifier, false },
        { Qt::Key_Control, Qt::ControlModifier, false },
        { Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyboardShortcuts shortcuts(std::make_shared<InMemoryUserDefaults>());
        int changes = 0;
        QObject::connect(&shortcuts, &KeyboardShortcuts::changed, [&] { ++changes; });
        EXPECT_EQ(shortcuts.record("handsFree", c.key, int(c.modifiers)), c.recorded);
        EXPECT_EQ(shortcuts.shortcut("handsFree").has_value(), c.recorded);
        EXPECT_EQ(changes, c.recorded ? 1 : 0);
    }
    KeyboardShortcuts shortcuts(std::make_shared<InMemoryUserDefaults>());
    shortcuts.record("askAI", Qt::Key_A, int(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(shortcuts.shortcut("askAI"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
}

// A followed name's shortcut is bound at once, moved by a new recording, let go when the
// shortcut is cleared; presses of names bound by others are not its own.
TEST(KeyboardShortcutsTest, FollowedNamesTrackTheRecordedShortcut)
{
    auto desktop = std::make_shared<FakeGlobalShortcuts>();
    GlobalShortcuts::install(desktop);
    KeyboardShortcuts shortcuts(std::make_shared<InMemoryUserDefaults>());
    int drafts = 0;
    QObject::connect(&shortcuts, &KeyboardShortcuts::triggered, [&](const QString& name) {
        EXPECT_EQ(name, QStringLiteral("quickDraft"));
        ++drafts;
    });
    shortcuts.follow("quickDraft");
    desktop->bind("stop", QKeyCombination(Qt::Key_Escape));
    EXPECT_TRUE(desktop->press(QKeyCombination(Qt::Key_Escape)));
    EXPECT_EQ(drafts, 0);
    desktop->bind("stop", std::nullopt);
    EXPECT_TRUE(desktop->press(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N)));
    EXPECT_EQ(drafts, 1);
    shortcuts.record("quickDraft", Qt::Key_D, int(Qt::MetaModifier));
    EXPECT_FALSE(desktop->press(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N)));
    EXPECT_TRUE(desktop->press(QKeyCombination(Qt::MetaModifier, Qt::Key_D)));
    EXPECT_EQ(drafts, 2);
    shortcuts.clear("quickDraft");
    EXPECT_TRUE(desktop->bindings.empty());
    GlobalShortcuts::install(nullptr);
}

// A desktop installed after the first binding is bound to and heard from the next one on.
TEST(KeyboardShortcutsTest, ADesktopInstalledLaterIsHeard)
{
    GlobalShortcuts::install(std::make_shared<FakeGlobalShortcuts>());
    KeyboardShortcuts shortcuts(std::make_shared<InMemoryUserDefaults>());
    int drafts = 0;
    QObject::connect(&shortcuts, &KeyboardShortcuts::triggered, [&](const QString&) { ++drafts; });
    shortcuts.follow("quickDraft");
    auto later = std::make_shared<FakeGlobalShortcuts>();
    GlobalShortcuts::install(later);
    shortcuts.record("quickDraft", Qt::Key_D, int(Qt::MetaModifier));
    EXPECT_TRUE(later->press(QKeyCombination(Qt::MetaModifier, Qt::Key_D)));
    EXPECT_EQ(drafts, 1);
    GlobalShortcuts::install(nullptr);
}

} // namespace
} // namespace lumavert
