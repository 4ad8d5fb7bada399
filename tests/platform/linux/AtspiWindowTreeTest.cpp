#include "platform/linux/AtspiWindowTree.h"

#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using test::DesktopField;

// Every element of the focused window read as the hint and screen readers read it, breadth
// first and bounded as they are.
int readWholeWindow(AtspiWindowTree& tree, const Accessibility::Element& window,
    std::optional<QString>& windowTitle)
{
    QList<Accessibility::Element> queue { window };
    int read = 0;
    while (!queue.isEmpty() && read < 200) {
        const auto attributes = tree.attributes(queue.takeFirst(), 1500ms);
        if (!attributes)
            continue;
        if (read == 0)
            windowTitle = attributes->title;
        ++read;
        queue += attributes->children;
    }
    return read;
}

// Qt's AT-SPI adaptor took a second argument of every Properties call, so a reader that asks
// for all of an element's properties at once killed every Qt application it read.
TEST(AtspiWindowTreeTest, readingAWindowsWholeTreeLeavesItsApplicationRunning)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    AtspiWindowTree tree;
    ASSERT_TRUE(tree.isConnected());
    for (const auto kind : { DesktopField::Kind::qtWidgets, DesktopField::Kind::gtk }) {
        SCOPED_TRACE(kind == DesktopField::Kind::gtk ? "GTK 3 entry" : "Qt 6 line edit");
        DesktopField field(kind);
        ASSERT_TRUE(field.isReady());
        ASSERT_TRUE(field.focus());
        const auto pid = qint32(field.pid());
        std::optional<Accessibility::Element> window;
        // The window registers on the bus shortly after it shows.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                const auto application = tree.application(pid, 1500ms);
                window = application ? tree.focusedWindow(*application, 1500ms) : std::nullopt;
                return window.has_value();
            },
            10000));

        std::optional<QString> title;
        EXPECT_GE(readWholeWindow(tree, *window, title), 1);
        EXPECT_EQ(title, QStringLiteral("lumavert test field"));
        // A crash shows a little after the reply that caused it, if any reply came.
        EXPECT_TRUE(field.isRunning());
        EXPECT_EQ(field.ask(QStringLiteral("text")), QString());
        EXPECT_TRUE(field.isRunning());
    }
}

} // namespace
} // namespace lumavert
