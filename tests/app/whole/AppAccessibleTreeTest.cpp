#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <gtest/gtest.h>

// After the test headers: Xlib's macros name what they use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace lumavert::test {
namespace {

// Two windows of this process over one place: below, one that is no application window (it
// has no process id); above, a panel that takes no click until it has opened. It opens only
// after the pointer has moved over the window below it a few times, as a panel still growing
// takes the place only some frames after it maps: a click sent at once falls through.
class OpeningPanel
{
public:
    static constexpr QPoint inside { 160, 140 };

    OpeningPanel()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        const ::Window root = DefaultRootWindow(m_display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.event_mask = ButtonPressMask | PointerMotionMask;
        const auto make = [&] {
            return XCreateWindow(m_display, root, 100, 100, 200, 120, 0, CopyFromParent,
                InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        };
        m_below = make();
        m_panel = make();
        const unsigned long pid = static_cast<unsigned long>(QCoreApplication::applicationPid());
        XChangeProperty(m_display, m_panel, XInternAtom(m_display, "_NET_WM_PID", False),
            XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        // Nothing takes a click yet.
        XShapeCombineRectangles(
            m_display, m_panel, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        XMapWindow(m_display, m_below);
        XMapRaised(m_display, m_panel);
        XSync(m_display, False);
        m_events
            = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_events.get(), &QSocketNotifier::activated, [this] { read(); });
    }
    ~OpeningPanel()
    {
        m_events.reset();
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_panel);
        XDestroyWindow(m_display, m_below);
        XCloseDisplay(m_display);
    }
    OpeningPanel(const OpeningPanel&) = delete;
    OpeningPanel& operator=(const OpeningPanel&) = delete;

    bool isReady() const { return m_display != nullptr; }
    int panelPresses() const { return m_panelPresses; }
    int belowPresses() const { return m_belowPresses; }

    void read()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ButtonPress)
                ++(event.xbutton.window == m_panel ? m_panelPresses : m_belowPresses);
            if (event.type == MotionNotify && event.xmotion.window == m_below
                && ++m_motionsBelow == 3) {
                // Open: the whole window takes clicks.
                XShapeCombineMask(m_display, m_panel, ShapeInput, 0, 0, None, ShapeSet);
                XFlush(m_display);
            }
        }
    }

private:
    Display* m_display;
    ::Window m_below = None;
    ::Window m_panel = None;
    std::unique_ptr<QSocketNotifier> m_events;
    int m_motionsBelow = 0;
    int m_panelPresses = 0;
    int m_belowPresses = 0;
};

// A click on a panel that is still opening waits until the panel takes the place, and then
// reaches it: it never falls through to the window below.
TEST(AppAccessibleTreeTest, AClickWaitsForThePanelToTakeItsPlace)
{
    if (!hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    OpeningPanel panel;
    ASSERT_TRUE(panel.isReady());

    ASSERT_TRUE(AppAccessibleTree::clickOnceTaken(
        OpeningPanel::inside, QCoreApplication::applicationPid()));

    ASSERT_TRUE(spinUntil([&] { return panel.panelPresses() + panel.belowPresses() > 0; }));
    EXPECT_EQ(panel.panelPresses(), 1);
    EXPECT_EQ(panel.belowPresses(), 0);
}

} // namespace
} // namespace lumavert::test
