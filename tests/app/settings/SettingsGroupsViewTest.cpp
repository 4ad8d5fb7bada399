#include "app/settings/SettingsModule.h"
#include "app/settings/SettingsPane.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeScreenGrab.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The groups' controls reach the store through the pane, and the rows follow the snapshot.
class SettingsGroupsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    QQuickItem* load(QmlHarness& harness, SettingsPane& pane, const QByteArray& group)
    {
        SettingsModule::prepare(harness.engine());
        harness.engine().rootContext()->setContextProperty(QStringLiteral("settingsPane"), &pane);
        return harness.load("import QtQuick\nimport Lumavert.Settings\n" + group
            + " { width: 640; pane: settingsPane }\n");
    }
};

TEST_F(SettingsGroupsViewTest, TapToToggleHidesTheDoubleTapRowAndIsStored)
{
    SettingsPane pane(std::nullopt, SettingsPane::Options {});
    auto harness = makeHarness(QSize(640, 1000));
    ASSERT_TRUE(load(harness, pane, "DictationGroup"));
    auto* doubleTap = harness.find(QStringLiteral("doubleTapLock"));
    ASSERT_NE(doubleTap, nullptr);
    EXPECT_TRUE(doubleTap->isVisible());
    EXPECT_TRUE(
        harness.click(harness.findIn(harness.find(QStringLiteral("tapToToggle")), "switch")));
    EXPECT_TRUE(SettingsStore().tapToToggle());
    EXPECT_FALSE(doubleTap->isVisible());

    EXPECT_TRUE(harness.click(harness.find(QStringLiteral("key-rightCommand"))));
    EXPECT_EQ(SettingsStore().hotkeyKey(), HotkeyKey::rightCommand);
    EXPECT_TRUE(harness.click(harness.find(QStringLiteral("choice-waveform"))));
    EXPECT_FALSE(SettingsStore().pillShowsTranscript());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

// Reading the keyboard devices sees every key: it is offered only where it may be needed, says
// so, and stays off until switched on.
TEST_F(SettingsGroupsViewTest, TheKeyboardDevicesAreReadOnlyOnWaylandAndOnlyWhenAgreed)
{
    for (const bool wayland : { false, true }) {
        SCOPED_TRACE(wayland ? "Wayland" : "X11");
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SettingsPane::Options options;
        options.readPlatform = [wayland] {
            SettingsValues::PlatformState state;
            state.waylandSession = wayland;
            return state;
        };
        SettingsPane pane(std::nullopt, options);
        auto harness = makeHarness(QSize(640, 1200));
        ASSERT_TRUE(load(harness, pane, "DictationGroup"));
        auto* row = harness.find(QStringLiteral("readKeyboardDevices"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isVisible(), wayland);
        EXPECT_TRUE(row->property("subtitle")
                        .toString()
                        .contains(QStringLiteral("sees every key you type")));
        EXPECT_FALSE(SettingsStore().readKeyboardDevices());
        if (!wayland)
            continue;
        EXPECT_TRUE(harness.click(harness.findIn(row, "switch")));
        EXPECT_TRUE(SettingsStore().readKeyboardDevices());
    }
}

TEST_F(SettingsGroupsViewTest, AskRowsFollowTheFirstSwitch)
{
    SettingsPane pane(std::nullopt, SettingsPane::Options {});
    auto harness = makeHarness(QSize(640, 600));
    ASSERT_TRUE(load(harness, pane, "AskGroup"));
    auto* screen = harness.find(QStringLiteral("askSeesScreen"));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(
        harness.click(harness.findIn(harness.find(QStringLiteral("voiceCommands")), "switch")));
    EXPECT_FALSE(SettingsStore().voiceCommands());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(harness.find(QStringLiteral("goThere"))->isVisible());
}

// Refused screenshots are said under the screen switch, whose button asks the desktop again;
// the row goes once it says yes, and is never shown with the switch off.
TEST_F(SettingsGroupsViewTest, RefusedScreenshotsAreOfferedAgainUnderTheScreenSwitch)
{
    const auto grab = std::make_shared<FakeScreenGrab>();
    grab->allowed = false;
    ScreenGrab::install(grab);
    SettingsPane::Options options;
    options.readPlatform = [grab] {
        SettingsValues::PlatformState state;
        state.screenRecordingAllowed = grab->permitted();
        return state;
    };
    SettingsPane pane(std::nullopt, options);
    auto harness = makeHarness(QSize(640, 700));
    ASSERT_TRUE(load(harness, pane, "AskGroup"));
    auto* row = harness.find(QStringLiteral("screenshotsOff"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(harness.click(harness.find(QStringLiteral("allowScreenshots"))));
    EXPECT_EQ(grab->asked, 1);
    EXPECT_FALSE(row->isVisible());

    grab->allowed = false;
    pane.refreshPlatformState();
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(
        harness.click(harness.findIn(harness.find(QStringLiteral("askSeesScreen")), "switch")));
    EXPECT_FALSE(SettingsStore().askSeesScreen());
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
    ScreenGrab::install(nullptr);
}

// A chip gives its name back; the last one gone, the row takes no space.
TEST_F(SettingsGroupsViewTest, UnblockingTheLastNameRemovesTheRow)
{
    ContextHintsStore::block(QStringLiteral("Anouk"));
    SettingsPane pane(std::nullopt, SettingsPane::Options {});
    auto harness = makeHarness(QSize(640, 800));
    ASSERT_TRUE(load(harness, pane, "AdvancedDictationGroup"));
    auto* row = harness.find(QStringLiteral("blockedHints"));
    ASSERT_TRUE(row->isVisible());
    EXPECT_TRUE(harness.click(harness.find(QStringLiteral("chip-Anouk"))));
    EXPECT_TRUE(ContextHintsStore::blocked().isEmpty());
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(row->implicitHeight(), 0);
}

} // namespace
} // namespace lumavert
