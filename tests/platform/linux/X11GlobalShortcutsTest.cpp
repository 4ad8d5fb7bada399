#include "platform/linux/X11GlobalShortcuts.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace lumavert {
namespace {

// Keys sent through XTest on a connection of the test's own.
class Keyboard
{
public:
    Keyboard()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~Keyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, sym), down, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// Lets the shortcuts' connection deliver what the server sent.
void pump(int milliseconds = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(X11GlobalShortcuts, ActsOnReleaseOfTheBoundCombinationOnly)
{
    Keyboard keyboard;
    if (!keyboard.ok() || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    X11GlobalShortcuts shortcuts;
    int fired = 0;
    QObject::connect(&shortcuts, &GlobalShortcuts::triggered, [&](const QString& name) {
        EXPECT_EQ(name, QStringLiteral("quickDraft"));
        ++fired;
    });
    ASSERT_TRUE(shortcuts.bind(
        "quickDraft", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J)));

    keyboard.key(XK_Control_L, true);
    keyboard.key(XK_Alt_L, true);
    keyboard.key(XK_j, true);
    pump();
    EXPECT_EQ(fired, 0) << "acts on release";
    keyboard.key(XK_j, false);
    keyboard.key(XK_Alt_L, false);
    keyboard.key(XK_Control_L, false);
    pump();
    EXPECT_EQ(fired, 1);

    // Another program holding the combination refuses it to a second grab.
    X11GlobalShortcuts other;
    EXPECT_FALSE(other.bind(
        "quickDraft", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J)));

    // Unbound, the combination does nothing.
    ASSERT_TRUE(shortcuts.bind("quickDraft", std::nullopt));
    keyboard.key(XK_Control_L, true);
    keyboard.key(XK_Alt_L, true);
    keyboard.key(XK_j, true);
    keyboard.key(XK_j, false);
    keyboard.key(XK_Alt_L, false);
    keyboard.key(XK_Control_L, false);
    pump();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(other.bind(
        "quickDraft", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J)));
}

} // namespace
} // namespace lumavert
