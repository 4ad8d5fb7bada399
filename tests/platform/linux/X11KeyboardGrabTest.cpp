#include "platform/linux/X11KeyboardGrab.h"

#include "tests/support/DesktopField.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <vector>

namespace lumavert {
namespace {

struct FocusEvent
{
    int type = 0;
    int mode = 0;
};

// A client of its own with one focused window, which hears every focus change of that window.
class FocusedWindow
{
public:
    FocusedWindow()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window
            = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 120, 80, 0, 0, 0);
        XSelectInput(m_display, m_window, FocusChangeMask | StructureNotifyMask);
        XMapWindow(m_display, m_window);
        XEvent event;
        do
            XWindowEvent(m_display, m_window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        m_ready = true;
        events();
    }
    ~FocusedWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isReady() const { return m_ready; }

    // The focus events sent to the window up to now: a round trip brings every event the server
    // made before it, for requests of other clients that it answered too.
    std::vector<FocusEvent> events()
    {
        XSync(m_display, False);
        std::vector<FocusEvent> got;
        XEvent event;
        while (XCheckWindowEvent(m_display, m_window, FocusChangeMask, &event))
            got.push_back({ event.type, event.xfocus.mode });
        return got;
    }

private:
    Display* m_display;
    Window m_window = 0;
    bool m_ready = false;
};

// Another program that takes the whole keyboard, as a password prompt does.
class KeyboardHolder
{
public:
    KeyboardHolder()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window
            = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 200, 0, 40, 40, 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~KeyboardHolder()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool grab()
    {
        return XGrabKeyboard(m_display, m_window, True, GrabModeAsync, GrabModeAsync, CurrentTime)
            == GrabSuccess;
    }
    void release()
    {
        XUngrabKeyboard(m_display, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    Window m_window = 0;
};

// The check never grabs: the focused window hears no FocusOut or FocusIn from it, whether the
// keyboard is free or held, while it does hear the holder's own grab and release.
TEST(X11KeyboardGrab, SeesAnotherClientsGrabWithoutAFocusEvent)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    FocusedWindow focused;
    KeyboardHolder holder;
    ASSERT_TRUE(focused.isReady());
    X11KeyboardGrab keyboard;

    EXPECT_FALSE(keyboard.heldElsewhere());
    EXPECT_FALSE(keyboard.heldElsewhere());
    EXPECT_TRUE(focused.events().empty()) << "the check on a free keyboard moved the focus";

    ASSERT_TRUE(holder.grab());
    const std::vector<FocusEvent> grabbed = focused.events();
    ASSERT_EQ(grabbed.size(), 1u) << "the window does not hear grabs at all";
    EXPECT_EQ(grabbed[0].type, FocusOut);
    EXPECT_EQ(grabbed[0].mode, NotifyGrab);

    EXPECT_TRUE(keyboard.heldElsewhere());
    EXPECT_TRUE(keyboard.heldElsewhere());
    EXPECT_EQ(keyboard.holderProcess(), std::nullopt) << "X names no grab's owner";
    EXPECT_TRUE(focused.events().empty()) << "the check on a held keyboard moved the focus";

    holder.release();
    const std::vector<FocusEvent> released = focused.events();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].type, FocusIn);
    EXPECT_EQ(released[0].mode, NotifyUngrab);

    EXPECT_FALSE(keyboard.heldElsewhere());
    EXPECT_TRUE(focused.events().empty());
}

} // namespace
} // namespace lumavert
