#include "platform/linux/AtspiAccessibility.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QThread>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

// A write is seen at the field's own event: a change the field makes to its text reaches a watch
// of it, in each toolkit. An application learns of a new listener a moment after the registry
// does, so a change made at once may go untold (the write's check then reads at its bound): on a
// loaded machine the field changes again until one is told.
TEST(AtspiTextChanges, aFieldsChangeOfItsTextIsToldToItsWatch)
{
    if (!hasDesktopSession())
        GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
    const struct
    {
        const char* name;
        DesktopField::Kind kind;
        QString change;
    } cases[] = {
        { "GTK entry", DesktopField::Kind::gtk, QStringLiteral("set Hello%1, 6") },
        { "Qt line edit", DesktopField::Kind::qtWidgets, QStringLiteral("set Hello%1, 6") },
        { "GTK 4 text view", DesktopField::Kind::gtk4TextView, QStringLiteral("set \"Hello%1,\"") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A backend of its own for each: the first watch is the one that starts the listening.
        AtspiAccessibility accessibility;
        ASSERT_TRUE(accessibility.isConnected());
        DesktopField field(c.kind);
        ASSERT_TRUE(field.isReady());
        ASSERT_TRUE(field.focus());
        std::optional<Accessibility::Element> element;
        QDeadlineTimer deadline(15000);
        while (!element && !deadline.hasExpired()) {
            const auto focused = accessibility.focusedElement(1500ms);
            if (focused && accessibility.processID(*focused, 1500ms) == field.pid())
                element = focused;
            else
                QThread::msleep(100);
        }
        ASSERT_TRUE(element) << "the field never showed as focused over AT-SPI";

        int told = 0;
        auto watch = accessibility.watchTextChanges(*element, [&told] { ++told; });
        ASSERT_TRUE(watch);
        for (int change = 0; change < 8 && told == 0; ++change) {
            ASSERT_EQ(field.ask(c.change.arg(change)), QStringLiteral("ok"));
            spinUntil([&] { return told > 0; }, 2000);
        }
        EXPECT_GT(told, 0);
    }
}

} // namespace
} // namespace lumavert::test
