#include "app/dictation/DesktopUserActivity.h"
#include "app/dictation/EditUndo.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/X11KeyEvents.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib names a macro after a word of ours.
#undef Status

#include <atomic>
#include <functional>

namespace lumavert {
namespace {

// A window of this application, counting the presses and keys Qt hands it.
class OwnWindow final : public QWindow
{
public:
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// A paste's Ctrl+Z offered while the user has not typed or clicked in the application since, as
// the X server reports keys and clicks: a click or a key in this application's own window (the
// pill's Undo button, a panel of ours) reached no other application, another program's typing
// through XTest does.
class EditUndoDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::hasDesktopSession())
            GTEST_SKIP() << "needs the desktop session";
        m_display = XOpenDisplay(nullptr);
        ASSERT_TRUE(m_display);
        workspace->add({ 41, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Editor") });
        workspace->setFrontmost(41);
        std::atomic<bool>* running = &m_running;
        std::atomic<int>* keyDowns = &m_keyDowns;
        input->start(
            [keyDowns](const KeyEvents::Event& event) {
                if (event.type == KeyEvents::Type::keyDown)
                    ++*keyDowns;
                return KeyEvents::Disposition::pass;
            },
            [running](KeyEvents::Status status, const QString&) {
                *running = status == KeyEvents::Status::running;
            });
        ASSERT_TRUE(test::spinUntil([&] { return m_running.load(); }));
        m_window.setGeometry(40, 40, 160, 120);
        m_window.show();
        ASSERT_TRUE(test::spinUntil([&] { return m_window.isExposed(); }));
    }

    void TearDown() override
    {
        input->stop();
        if (m_display)
            XCloseDisplay(m_display);
    }

    // A left click at a point of the screen, as the user's mouse makes it.
    void clickAt(int x, int y)
    {
        const quint64 before = input->leftButtonPresses().value_or(0);
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
        ASSERT_TRUE(test::spinUntil([&] { return input->leftButtonPresses() > before; }));
    }

    // A key typed by another program's XTest client, as the user's keyboard would, into
    // whichever window has the focus.
    void typeOtherKey()
    {
        const quint64 before = input->keyPresses().value_or(0);
        const auto keycode = XKeysymToKeycode(m_display, XK_j);
        XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
        XSync(m_display, False);
        ASSERT_TRUE(test::spinUntil([&] { return input->keyPresses() > before; }));
    }

    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<X11KeyEvents> input = std::make_shared<X11KeyEvents>();
    FakeClock clock;
    OwnWindow m_window;
    Display* m_display = nullptr;
    std::atomic<bool> m_running { false };
    // Key-downs the tap has handed on, this system's own among them.
    std::atomic<int> m_keyDowns { 0 };
};

TEST_F(EditUndoDesktopTest, onlyTheUsersOwnKeysAndClicksElsewhereForgetAPaste)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool kept;
    };
    XTestKeySynthesizer ours;
    const Case cases[] = {
        { "a click on this application's window",
            [&] {
                const int before = m_window.presses;
                clickAt(100, 100);
                ASSERT_TRUE(test::spinUntil([&] { return m_window.presses > before; }));
            },
            true },
        { "this system's own key",
            [&] {
                const int before = m_keyDowns.load();
                const auto q = KeySynthesizer::Key::ofLetter(u'q');
                ASSERT_TRUE(ours.keyDown(q, KeySynthesizer::noModifier));
                ASSERT_TRUE(ours.keyUp(q, KeySynthesizer::noModifier));
                ASSERT_TRUE(test::spinUntil([&] { return m_keyDowns.load() > before; }));
            },
            true },
        { "a key typed into this application's window",
            [&] {
                m_window.requestActivate();
                ASSERT_TRUE(test::spinUntil([&] { return m_window.isActive(); }));
                const int before = m_window.keys;
                typeOtherKey();
                ASSERT_TRUE(test::spinUntil([&] { return m_window.keys > before; }));
                XSetInputFocus(m_display, None, RevertToNone, CurrentTime);
                XSync(m_display, False);
                ASSERT_TRUE(test::spinUntil([&] { return !m_window.isActive(); }));
            },
            true },
        { "a click outside this application", [&] { clickAt(600, 500); }, false },
        { "a key typed", [&] { typeOtherKey(); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sent = std::make_shared<FakeKeySynthesizer>();
        EditUndo memory(std::make_shared<FakeAccessibility>(), workspace, sent, clock,
            std::make_shared<DesktopUserActivity>(input));
        memory.notePasted(41);
        ASSERT_TRUE(memory.canUndo());
        c.act();
        EXPECT_EQ(memory.canUndo(), c.kept);
        EXPECT_EQ(QCoro::waitFor(memory.undo()), c.kept);
        EXPECT_EQ(sent->posted().size(), c.kept ? 2u : 0u);
    }
}

} // namespace
} // namespace lumavert
