#include "platform/linux/X11KeyEvents.h"
#include "core/input/EventTapEngine.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "platform/linux/XTestSentKeys.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

#include <poll.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include <QStringList>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// A window of the test's own that holds the keyboard focus, and XTest keys sent to the server.
class DesktopKeyboard
{
public:
    DesktopKeyboard()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~DesktopKeyboard()
    {
        if (!display)
            return;
        // Leave no key held for the next test.
        for (KeySym keysym : { XK_Control_R, XK_Control_L, XK_Shift_L, XK_Alt_L, XK_Escape, XK_a,
                 XK_q, XK_BackSpace })
            send(keysym, false);
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, 0);
        XSync(display, False);
        XCloseDisplay(display);
    }

    void send(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, CurrentTime);
        XSync(display, False);
    }
    void tap(KeySym keysym)
    {
        send(keysym, true);
        send(keysym, false);
    }

    bool openFocusedWindow()
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
        XMapWindow(display, window);
        if (!readUntil([](const XEvent& e) { return e.type == MapNotify; }))
            return false;
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        return true;
    }

    // Reads the window's events until `done` holds for one of them; the key presses seen on the
    // way are kept.
    bool readUntil(const std::function<bool(const XEvent&)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == KeyPress) {
                    pressed.push_back(XLookupKeysym(&event.xkey, 0));
                    pressedState.push_back(event.xkey.state);
                }
                if (done(event))
                    return true;
            }
            pollfd fd { ConnectionNumber(display), POLLIN, 0 };
            poll(&fd, 1, 50);
        }
        return false;
    }

    bool readUntilPressOf(KeySym keysym)
    {
        return readUntil([keysym](const XEvent& e) {
            return e.type == KeyPress
                && XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == keysym;
        });
    }

    bool sawPressOf(KeySym keysym) const
    {
        return std::find(pressed.begin(), pressed.end(), keysym) != pressed.end();
    }

    Display* display = nullptr;
    Window window = 0;
    std::vector<KeySym> pressed;
    std::vector<unsigned> pressedState;
};

// Collects what arrives from the tap's thread.
template<typename T> class Inbox
{
public:
    void push(const T& value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(value);
        }
        m_arrived.notify_all();
    }
    // Waits until `count` items have arrived; returns them all.
    std::vector<T> waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, 5s, [&] { return m_items.size() >= count; });
        return m_items;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<T> m_items;
};

class X11KeyEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        ASSERT_NE(keyboard.display, nullptr);
    }

    DesktopKeyboard keyboard;
};

TEST_F(X11KeyEventsTest, EngineSeesAHoldOfRightControl)
{
    FakeClock clock;
    X11KeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    Inbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());
    EXPECT_FALSE(engine.isKeyAvailable(HotkeyKey::fn));

    keyboard.send(XK_Control_R, true);
    EXPECT_EQ(intents.waitFor(1), std::vector { HotkeyIntent::begin });
    clock.advance(600ms);
    keyboard.send(XK_Control_R, false);
    EXPECT_EQ(intents.waitFor(2), (std::vector { HotkeyIntent::begin, HotkeyIntent::finalize }));

    engine.stop();
    EXPECT_EQ(engine.state(), EventTapEngine::State::stopped);
}

TEST_F(X11KeyEventsTest, RawKeysCarryTheirCodesFlagsAndTheSyntheticTag)
{
    X11KeyEvents events;
    Inbox<KeyEvents::Event> seen;
    Inbox<KeyEvents::Status> statuses;
    events.start(
        [&](const KeyEvents::Event& event) {
            seen.push(event);
            return KeyEvents::Disposition::pass;
        },
        [&](KeyEvents::Status status, const QString&) { statuses.push(status); });
    ASSERT_EQ(statuses.waitFor(1), std::vector { KeyEvents::Status::running });

    keyboard.send(XK_Shift_L, true);
    keyboard.tap(XK_a);
    keyboard.send(XK_Shift_L, false);
    const auto got = seen.waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    using K = KeyEvents::Key;
    const KeyEvents::Modifiers shift = KeyEvents::leftShift;
    EXPECT_EQ(got[0], (KeyEvents::Event { KeyEvents::Type::flagsChanged, K::leftShift, shift }));
    EXPECT_EQ(got[1].type, KeyEvents::Type::keyDown);
    EXPECT_EQ(got[1].key, K::other) << "a letter is none of the watched keys";
    EXPECT_EQ(got[1].modifiers, shift);
    EXPECT_EQ(got[1].sourceUserData, 0) << "another program's XTest key is not our own";
    EXPECT_FALSE(got[1].isRepeat);
    EXPECT_EQ(got[2], (KeyEvents::Event { KeyEvents::Type::flagsChanged, K::leftShift, 0 }));
    EXPECT_EQ(events.keyPresses(), std::optional<quint64>(1)) << "Shift alone is no key typed";

    events.stop();
    EXPECT_EQ(statuses.waitFor(2).back(), KeyEvents::Status::ended);
    EXPECT_FALSE(events.isEnabled());
}

TEST_F(X11KeyEventsTest, EachWatchedKeysymArrivesAsItsNeutralKey)
{
    using K = KeyEvents::Key;
    X11KeyEvents events;
    Inbox<KeyEvents::Event> seen;
    Inbox<KeyEvents::Status> statuses;
    events.start(
        [&](const KeyEvents::Event& event) {
            seen.push(event);
            return KeyEvents::Disposition::pass;
        },
        [&](KeyEvents::Status status, const QString&) { statuses.push(status); });
    ASSERT_EQ(statuses.waitFor(1), std::vector { KeyEvents::Status::running });

    struct Row
    {
        KeySym keysym;
        K key;
        KeyEvents::Modifiers held; // while down; none for a key that is no modifier
    };
    const Row rows[] = {
        { XK_Control_R, K::rightControl, KeyEvents::rightControl },
        { XK_Control_L, K::leftControl, KeyEvents::leftControl },
        { XK_Shift_R, K::rightShift, KeyEvents::rightShift },
        { XK_Alt_L, K::leftAlt, KeyEvents::leftAlt },
        { XK_Super_L, K::leftSuper, KeyEvents::leftSuper },
        { XK_Super_R, K::rightSuper, KeyEvents::rightSuper },
        { XK_Return, K::returnKey, KeyEvents::noModifier },
        { XK_KP_Enter, K::keypadEnter, KeyEvents::noModifier },
        { XK_space, K::space, KeyEvents::noModifier },
        { XK_BackSpace, K::backspace, KeyEvents::noModifier },
    };
    size_t expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(XKeysymToString(row.keysym));
        if (!XKeysymToKeycode(keyboard.display, row.keysym))
            continue; // not on this server's layout
        keyboard.tap(row.keysym);
        // A modifier reports its press and its release; another key its press only.
        expected += row.held ? 2 : 1;
        const auto got = seen.waitFor(expected);
        ASSERT_EQ(got.size(), expected);
        if (row.held) {
            EXPECT_EQ(got[expected - 2],
                (KeyEvents::Event { KeyEvents::Type::flagsChanged, row.key, row.held }));
            EXPECT_EQ(got[expected - 1],
                (KeyEvents::Event { KeyEvents::Type::flagsChanged, row.key, 0 }));
        } else {
            EXPECT_EQ(got[expected - 1].type, KeyEvents::Type::keyDown);
            EXPECT_EQ(got[expected - 1].key, row.key);
        }
    }
    EXPECT_GE(expected, 10u) << "the layout lacks most watched keys";
    events.stop();
}

TEST_F(X11KeyEventsTest, EscapeIsKeptFromTheFocusedWindowOnlyWhileADictationRuns)
{
    ASSERT_TRUE(keyboard.openFocusedWindow());
    FakeClock clock;
    X11KeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    Inbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());

    keyboard.send(XK_Control_R, true);
    ASSERT_EQ(intents.waitFor(1), std::vector { HotkeyIntent::begin });
    keyboard.tap(XK_Escape);
    keyboard.tap(XK_a);
    ASSERT_TRUE(keyboard.readUntilPressOf(XK_a));
    EXPECT_FALSE(keyboard.sawPressOf(XK_Escape)) << "Escape reached the window mid-dictation";

    clock.advance(600ms);
    keyboard.send(XK_Control_R, false);
    ASSERT_EQ(intents.waitFor(2).size(), 2u);
    keyboard.pressed.clear();
    keyboard.tap(XK_Escape);
    keyboard.tap(XK_a);
    ASSERT_TRUE(keyboard.readUntilPressOf(XK_a));
    EXPECT_TRUE(keyboard.sawPressOf(XK_Escape)) << "Escape stayed grabbed after the dictation";
}

TEST_F(X11KeyEventsTest, SynthesizedShortcutReachesTheFocusedWindow)
{
    ASSERT_TRUE(keyboard.openFocusedWindow());
    XTestKeySynthesizer synthesizer;
    const auto v = KeySynthesizer::Key::ofLetter(u'V');
    ASSERT_TRUE(synthesizer.keyDown(v, KeySynthesizer::control | KeySynthesizer::shift));
    ASSERT_TRUE(synthesizer.keyUp(v, KeySynthesizer::control | KeySynthesizer::shift));
    ASSERT_TRUE(keyboard.readUntilPressOf(XK_v));
    const unsigned state = keyboard.pressedState.back();
    EXPECT_TRUE(state & ControlMask);
    EXPECT_TRUE(state & ShiftMask);
}

// A press whose release never came (the application quit between them) is let go, with its
// modifiers, rather than repeating on the desktop after the application has gone.
TEST_F(X11KeyEventsTest, KeysPressedAndNotReleasedAreLetGo)
{
    // The synthesizer sends on its own connection, so the server may take this client's
    // requests first: each state is waited for rather than read once.
    const auto becomes = [&](KeySym keysym, bool down) {
        return test::spinUntil([&] {
            std::array<char, 32> keys {};
            XQueryKeymap(keyboard.display, keys.data());
            const unsigned code = XKeysymToKeycode(keyboard.display, keysym);
            return ((keys[code / 8] >> (code % 8) & 1) != 0) == down;
        });
    };
    const auto backspace = KeySynthesizer::Key::backspace();
    const auto a = KeySynthesizer::Key::ofLetter(u'a');
    {
        XTestKeySynthesizer synthesizer;
        ASSERT_TRUE(synthesizer.keyDown(backspace, KeySynthesizer::noModifier));
        ASSERT_TRUE(synthesizer.keyDown(a, KeySynthesizer::control));
        ASSERT_TRUE(becomes(XK_BackSpace, true));
        ASSERT_TRUE(becomes(XK_Control_L, true));
        synthesizer.releaseHeld();
        EXPECT_TRUE(becomes(XK_BackSpace, false));
        EXPECT_TRUE(becomes(XK_a, false));
        EXPECT_TRUE(becomes(XK_Control_L, false));

        // A released key is not released again (the user may hold it by now).
        ASSERT_TRUE(synthesizer.keyDown(backspace, KeySynthesizer::noModifier));
        ASSERT_TRUE(synthesizer.keyUp(backspace, KeySynthesizer::noModifier));
        ASSERT_TRUE(synthesizer.keyDown(a, KeySynthesizer::noModifier));
        // Its last press seen, so its release of Backspace came before the user's press.
        ASSERT_TRUE(becomes(XK_a, true));
        keyboard.send(XK_BackSpace, true);
    }
    // Going away lets go of what it holds, and of nothing else.
    EXPECT_TRUE(becomes(XK_a, false));
    EXPECT_TRUE(becomes(XK_BackSpace, true));
    keyboard.send(XK_BackSpace, false);
}

TEST_F(X11KeyEventsTest, EscapeIsKeptWhileAnotherClientHoldsAltEscape)
{
    // Desktops' own bindings (Alt+Escape, Ctrl+Alt+Escape), held by a client of their own.
    DesktopKeyboard desktop;
    ASSERT_NE(desktop.display, nullptr);
    const Window root = DefaultRootWindow(desktop.display);
    const auto escape = XKeysymToKeycode(desktop.display, XK_Escape);
    for (unsigned modifiers : { unsigned(Mod1Mask), unsigned(Mod1Mask | ControlMask) })
        XGrabKey(desktop.display, escape, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    XSync(desktop.display, False);

    ASSERT_TRUE(keyboard.openFocusedWindow());
    test::LogLines log;
    FakeClock clock;
    X11KeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    Inbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());

    // Escape cancels the dictation, so each case holds the talk key anew.
    size_t expected = 0;
    const auto holdTalkKey = [&] {
        clock.advance(2s);
        keyboard.send(XK_Control_R, true);
        ++expected;
        return intents.waitFor(expected).size() == expected;
    };
    struct Latch
    {
        const char* name;
        unsigned mask;
    };
    for (const Latch latch : { Latch { "no lock", 0u }, Latch { "Num Lock", unsigned(Mod2Mask) },
             Latch { "Caps Lock", unsigned(LockMask) } }) {
        SCOPED_TRACE(latch.name);
        XkbLockModifiers(keyboard.display, XkbUseCoreKbd, LockMask | Mod2Mask, latch.mask);
        XSync(keyboard.display, False);
        ASSERT_TRUE(holdTalkKey());
        keyboard.pressed.clear();
        keyboard.tap(XK_Escape);
        keyboard.tap(XK_a);
        ASSERT_TRUE(keyboard.readUntilPressOf(XK_a));
        EXPECT_FALSE(keyboard.sawPressOf(XK_Escape)) << "Escape reached the focused window";
        EXPECT_EQ(intents.waitFor(++expected).back(), HotkeyIntent::cancel);
        keyboard.send(XK_Control_R, false);
    }
    XkbLockModifiers(keyboard.display, XkbUseCoreKbd, LockMask | Mod2Mask, 0);

    // The other client keeps its binding (with the talk key held: Ctrl+Alt+Escape), and what
    // could not be grabbed is said.
    ASSERT_TRUE(holdTalkKey());
    keyboard.send(XK_Alt_L, true);
    keyboard.tap(XK_Escape);
    keyboard.send(XK_Alt_L, false);
    keyboard.send(XK_Control_R, false);
    EXPECT_TRUE(desktop.readUntilPressOf(XK_Escape)) << "Alt+Escape was taken from its holder";
    EXPECT_GE(log.lines().filter("another client holds Escape with Mod1, Control+Mod1").size(), 1)
        << log.lines().join("\n").toStdString();
    engine.stop();
}

TEST_F(X11KeyEventsTest, OnlyKeysThisProcessSentCountAsItsOwn)
{
    X11KeyEvents events;
    Inbox<KeyEvents::Event> seen;
    Inbox<KeyEvents::Status> statuses;
    events.start(
        [&](const KeyEvents::Event& event) {
            if (event.type == KeyEvents::Type::keyDown)
                seen.push(event);
            return KeyEvents::Disposition::pass;
        },
        [&](KeyEvents::Status status, const QString&) { statuses.push(status); });
    ASSERT_EQ(statuses.waitFor(1), std::vector { KeyEvents::Status::running });

    // Ours, then the same key from another program's XTest (keyboard sharing, VNC), then ours.
    // A letter no other test sends, so that no press of theirs is still on record.
    XTestKeySynthesizer synthesizer;
    const auto v = KeySynthesizer::Key::ofLetter(u'q');
    ASSERT_TRUE(synthesizer.keyDown(v, KeySynthesizer::noModifier));
    ASSERT_TRUE(synthesizer.keyUp(v, KeySynthesizer::noModifier));
    ASSERT_EQ(seen.waitFor(1).size(), 1u);
    keyboard.tap(XK_q);
    ASSERT_EQ(seen.waitFor(2).size(), 2u);
    ASSERT_TRUE(synthesizer.keyDown(v, KeySynthesizer::noModifier));
    ASSERT_TRUE(synthesizer.keyUp(v, KeySynthesizer::noModifier));
    const auto got = seen.waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].sourceUserData, SyntheticEventTag);
    EXPECT_EQ(got[1].sourceUserData, 0) << "another program's key counted as ours";
    EXPECT_EQ(got[2].sourceUserData, SyntheticEventTag);
    EXPECT_EQ(events.keyPresses(), std::optional<quint64>(1)) << "only the other program's key";
    events.stop();
    EXPECT_EQ(events.keyPresses(), std::nullopt);
}

// Beside a Wayland compositor the server hears nothing typed into a native window, which its
// window manager shows by naming no window active: the counts are then unknown, and a switch of
// the active window the server never heard the cause of counts as a key and a click.
TEST_F(X11KeyEventsTest, BesideWaylandTheCountsAreKnownOnlyWhileAnX11WindowIsActive)
{
    Display* display = keyboard.display;
    const Window root = DefaultRootWindow(display);
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const Window first = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    const Window second = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    enum class Active { unnamed, none, firstWindow, secondWindow };
    const auto setActive = [&](Active active) {
        if (active == Active::unnamed) {
            XDeleteProperty(display, root, property);
        } else {
            const unsigned long window = active == Active::firstWindow ? first
                : active == Active::secondWindow                       ? second
                                                                       : None;
            XChangeProperty(display, root, property, XA_WINDOW, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(&window), 1);
        }
        XSync(display, False);
    };
    const auto click = [&] {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    };
    using Count = std::optional<quint64>;
    struct Step
    {
        const char* name;
        Active active;
        bool type;
        // How much each count grew since the last step that knew it; nothing: unknown now.
        // The first known count is the base.
        std::optional<quint64> grown;
    };
    const std::vector<Step> besideWayland {
        { "no window manager's word", Active::unnamed, false, std::nullopt },
        { "an X11 window comes to the front", Active::firstWindow, false, 0 },
        { "typed and clicked into it", Active::firstWindow, true, 1 },
        { "a native window in front", Active::none, false, std::nullopt },
        // Away and back, each a switch the server heard no cause of.
        { "back to the X11 window", Active::firstWindow, false, 2 },
        { "another X11 window, by a key the server never saw", Active::secondWindow, false, 1 },
        { "typed into that one", Active::secondWindow, true, 1 },
    };
    const std::vector<Step> ownServer {
        { "no window manager", Active::unnamed, true, 1 },
        { "no window named active", Active::none, true, 1 },
        { "a window", Active::firstWindow, false, 0 },
    };
    for (const auto server : { X11KeyEvents::Server::besideWayland, X11KeyEvents::Server::own }) {
        const bool beside = server == X11KeyEvents::Server::besideWayland;
        SCOPED_TRACE(beside ? "beside Wayland" : "its own server");
        setActive(Active::unnamed);
        X11KeyEvents events({}, server);
        Inbox<KeyEvents::Status> statuses;
        events.start([](const KeyEvents::Event&) { return KeyEvents::Disposition::pass; },
            [&](KeyEvents::Status status, const QString&) { statuses.push(status); });
        ASSERT_EQ(statuses.waitFor(1), std::vector { KeyEvents::Status::running });
        Count keys = events.keyPresses();
        Count clicks = events.leftButtonPresses();
        for (const Step& step : beside ? besideWayland : ownServer) {
            SCOPED_TRACE(step.name);
            setActive(step.active);
            if (step.type) {
                keyboard.tap(XK_a);
                click();
            }
            if (!step.grown) {
                EXPECT_TRUE(test::spinUntil([&] {
                    return events.keyPresses() == Count {}
                    && events.leftButtonPresses() == Count {};
                }));
                continue;
            }
            if (!keys) {
                ASSERT_TRUE(test::spinUntil([&] { return events.keyPresses().has_value(); }));
                keys = *events.keyPresses() - *step.grown;
                clicks = *events.leftButtonPresses() - *step.grown;
            }
            const quint64 key = *keys;
            const quint64 button = *clicks;
            EXPECT_TRUE(test::spinUntil([&] {
                return events.keyPresses() == Count(key + *step.grown)
                    && events.leftButtonPresses() == Count(button + *step.grown);
            })) << "keys "
                << events.keyPresses().value_or(0) << " after " << key << ", clicks "
                << events.leftButtonPresses().value_or(0) << " after " << button;
            keys = events.keyPresses();
            clicks = events.leftButtonPresses();
        }
        events.stop();
    }
    setActive(Active::unnamed);
    XDestroyWindow(display, first);
    XDestroyWindow(display, second);
    XSync(display, False);
}

TEST(XTestSentKeysTest, APressIsMatchedOnceByItsKeyWhileItIsFresh)
{
    using namespace std::chrono;
    XTestSentKeys keys;
    const auto t = XTestSentKeys::Clock::time_point(hours(1));
    keys.record(55, t);
    keys.record(55, t);
    keys.record(30, t);
    EXPECT_FALSE(keys.take(56, t)) << "another key";
    EXPECT_TRUE(keys.take(55, t + 5ms));
    EXPECT_TRUE(keys.take(55, t + 5ms)) << "each press sent is matched once";
    EXPECT_FALSE(keys.take(55, t + 5ms));
    EXPECT_TRUE(keys.take(30, t + XTestSentKeys::keepFor)) << "still fresh at the limit";

    keys.record(40, t);
    EXPECT_FALSE(keys.take(40, t + XTestSentKeys::keepFor + 1ms)) << "a lost press lingers not";
}

} // namespace
} // namespace lumavert
