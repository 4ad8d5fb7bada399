#include "app/ask/InkArrow.h"
#include "app/ask/ReferenceFinder.h"
#include "app/ask/ReferenceMarks.h"
#include "app/context/SelectionGeometry.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/AtspiWindowTree.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

// After Qt and GoogleTest: Xlib's macros must not meet their headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace lumavert {
namespace {

// The top-level window under a point, as the X server routes a click there.
::Window windowUnder(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    ::Window root = None;
    ::Window child = None;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(
        display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return child;
}

// A mark over a GTK entry is on screen, above it, never managed, and every click through its
// outline goes to the entry's window.
TEST(ReferenceMarksDesktopTest, aMarkFloatsOverTheTextAndTakesNoClick)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(
        field.ask(QStringLiteral("set a sentence the answer points at 0")), QStringLiteral("ok"));
    X11Workspace workspace;
    std::optional<QRectF> entry;
    ASSERT_TRUE(test::spinUntil([&] {
        for (const auto& window :
            workspace.clientWindows().value_or(std::vector<Workspace::ClientWindow> {}))
            if (window.processIdentifier == qint32(field.pid()))
                entry = window.frame;
        return entry.has_value();
    }));

    ReferenceMarks marks;
    const QRectF text(entry->x() + 20, entry->bottom() - 40, 100, 18);
    marks.show({ text });
    ASSERT_EQ(marks.windows().size(), 1u);
    QWindow* mark = marks.windows().front();
    ASSERT_TRUE(test::spinUntil([&] { return mark->isExposed(); }));
    EXPECT_EQ(mark->geometry(), ReferenceMarks::frameFor(text).toAlignedRect());

    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(display, ::Window(mark->winId()), &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_TRUE(attributes.override_redirect);
    // On its outline and inside it: the entry's window, never the mark's.
    const QRect frame = mark->geometry();
    for (const QPoint point : { QPoint(frame.left() + 1, frame.center().y()),
             QPoint(frame.center().x(), frame.top() + 1), frame.center() }) {
        const ::Window under = windowUnder(display, point.x(), point.y());
        EXPECT_NE(under, ::Window(mark->winId())) << point.x() << "," << point.y();
        EXPECT_NE(under, ::Window(None)) << point.x() << "," << point.y();
    }
    XCloseDisplay(display);

    marks.clear();
    EXPECT_TRUE(marks.windows().empty());
    EXPECT_TRUE(test::spinUntil([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("referenceMark"))
                return false;
        return true;
    }));
}

// A referenced text in a GTK entry is found over AT-SPI, on its line inside the entry's window;
// a text the window does not show is not.
TEST(ReferenceMarksDesktopTest, aReferencedTextIsFoundWhereTheWindowShowsIt)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    auto workspace = std::make_shared<X11Workspace>();
    Accessibility::install(std::make_shared<AtspiAccessibility>());
    TextSelection::install(std::make_shared<AtspiTextSelection>(workspace));
    WindowTree::install(std::make_shared<AtspiWindowTree>());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(field.ask(QStringLiteral("set the report is due on Friday 0")), QStringLiteral("ok"));
    ASSERT_TRUE(field.activate());
    std::optional<QRectF> frame;
    ASSERT_TRUE(test::spinUntil([&] {
        for (const auto& window :
            workspace->clientWindows().value_or(std::vector<Workspace::ClientWindow> {}))
            if (window.processIdentifier == qint32(field.pid()))
                frame = window.frame;
        return frame.has_value();
    }));

    ReferenceFinder finder;
    std::vector<QRectF> found;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            found = finder.find(QStringLiteral("DUE on  friday"), qint32(field.pid()),
                SelectionGeometry::screens());
            return !found.empty();
        },
        20000));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(frame->contains(found[0])) << found[0].x() << "," << found[0].y();
    EXPECT_GT(found[0].width(), 20);
    EXPECT_TRUE(finder
                    .find(QStringLiteral("not in the window"), qint32(field.pid()),
                        SelectionGeometry::screens())
                    .empty());

    WindowTree::install(nullptr);
    TextSelection::install(nullptr);
    Accessibility::install(nullptr);
}

// The arrow flies its course to the end and leaves the screen, with no window left behind.
TEST(ReferenceMarksDesktopTest, theInkArrowFliesAndLeaves)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    bool seen = false;
    bool done = false;
    // A named lambda: the coroutine reads its captures through it.
    const auto watchingBody = [&]() -> QCoro::Task<> {
        co_await InkArrow::fly(
            QPointF(100, 600), QPointF(700, 300), std::chrono::milliseconds(500), false);
        done = true;
    };
    auto watching = watchingBody();
    ASSERT_TRUE(test::spinUntil([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("inkArrow") && window->isExposed())
                seen = true;
        return done;
    }));
    EXPECT_TRUE(seen);
    for (QWindow* window : QGuiApplication::topLevelWindows())
        EXPECT_NE(window->objectName(), QLatin1String("inkArrow"));

    // Reduce motion, or a target within reach of the pointer: no arrow at all.
    done = false;
    // A named lambda: the coroutine reads its captures through it.
    const auto stillBody = [&]() -> QCoro::Task<> {
        co_await InkArrow::fly(
            QPointF(100, 600), QPointF(700, 300), std::chrono::milliseconds(500), true);
        co_await InkArrow::fly(
            QPointF(100, 600), QPointF(110, 610), std::chrono::milliseconds(500), false);
        done = true;
    };
    auto still = stillBody();
    EXPECT_TRUE(done);
}

} // namespace
} // namespace lumavert
