#include "app/context/LiveCallNode.h"
#include "core/meetings/CallTreeSnapshot.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Role = Accessibility::Role;

int count(const CallTreeSnapshot& root)
{
    return int(
        CallTree::allMatches(root, 1'000'000, [](const CallTreeSnapshot&) { return true; }).size());
}

TEST(LiveCallNodeDesktop, AGtkWindowIsCapturedWithinItsBounds)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")
        || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no desktop session";
    auto reader = std::make_shared<AtspiAccessibilityReader>();
    ASSERT_TRUE(reader->isConnected());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(field.ask("set Dana Scully 0"), "ok");

    QList<LiveCallNode> windows;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            windows = LiveCallNode::windows(reader, qint32(field.pid()));
            return !windows.isEmpty();
        },
        15000));
    const auto window = CallTreeSnapshot::capture(windows.first(), 200, 30, 40);
    EXPECT_EQ(window.role(), Role::window);
    EXPECT_EQ(window.title(), QStringLiteral("lumavert test field"));
    const auto entry = CallTree::firstMatch(window, 200, [](const CallTreeSnapshot& node) {
        return node.role() == Role::textField || node.role() == Role::textArea;
    });
    ASSERT_TRUE(entry) << QJsonDocument(window.toJson()).toJson().toStdString();
    EXPECT_EQ(entry->value(), QStringLiteral("Dana Scully"));
    // The same window as JSON, back and whole.
    EXPECT_EQ(CallTreeSnapshot::fromJson(window.toJson()), window);

    // The budgets hold on the live tree: the window holds one entry.
    EXPECT_EQ(count(window), 2);
    EXPECT_EQ(count(CallTreeSnapshot::capture(windows.first(), 1, 30, 40)), 1);
    EXPECT_EQ(count(CallTreeSnapshot::capture(windows.first(), 200, 0, 40)), 1);
    EXPECT_EQ(CallTreeSnapshot::capture(windows.first(), 200, 30, 4).children().at(0).value(),
        QStringLiteral("Dana…"));
}

} // namespace
} // namespace lumavert
