#include "platform/linux/X11KeyEvents.h"

#include "base/HandOver.h"
#include "platform/linux/XTestSentKeys.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
// After Qt: Xlib defines macros that Qt headers must not see.
#include "platform/linux/X11ErrorGuard.h"
// Xlib names a macro after a word the seam uses.
#undef Status

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcKeys, "ai.lumavert.mac.hotkey")

// Modifiers a person holds, and modifiers that are latched (Caps Lock, Num Lock, Scroll Lock on
// most layouts) and do not count as held.
constexpr std::array<unsigned, 5> heldModifiers { ShiftMask, ControlMask, Mod1Mask, Mod4Mask,
    Mod5Mask };
constexpr std::array<unsigned, 3> latchedModifiers { LockMask, Mod2Mask, Mod3Mask };

// Every mix of the chosen modifiers.
std::vector<unsigned> mixesOf(const std::vector<unsigned>& masks)
{
    std::vector<unsigned> mixes;
    for (unsigned combo = 0; combo < (1u << masks.size()); ++combo) {
        unsigned state = 0;
        for (size_t bit = 0; bit < masks.size(); ++bit) {
            if (combo & (1u << bit))
                state |= masks[bit];
        }
        mixes.push_back(state);
    }
    return mixes;
}

// The modifier states one grab must cover, each grabbed alone where a grab for any modifier at
// once failed whole because another client holds one combination (a desktop's Alt+Escape).
std::vector<unsigned> grabStates(bool withHeldModifiers)
{
    std::vector<unsigned> masks(latchedModifiers.begin(), latchedModifiers.end());
    if (withHeldModifiers)
        masks.insert(masks.end(), heldModifiers.begin(), heldModifiers.end());
    return mixesOf(masks);
}

QString modifierNames(unsigned state)
{
    static const std::array<std::pair<unsigned, const char*>, 8> names { {
        { ShiftMask, "Shift" },
        { LockMask, "Lock" },
        { ControlMask, "Control" },
        { Mod1Mask, "Mod1" },
        { Mod2Mask, "Mod2" },
        { Mod3Mask, "Mod3" },
        { Mod4Mask, "Mod4" },
        { Mod5Mask, "Mod5" },
    } };
    QStringList parts;
    for (const auto& [mask, name] : names) {
        if (state & mask)
            parts << QString::fromLatin1(name);
    }
    return parts.isEmpty() ? QStringLiteral("no modifier") : parts.join(QLatin1Char('+'));
}

struct KeysymKey
{
    KeySym keysym;
    KeyEvents::Key key;
};

// The keys the watcher tells apart, by X keysym. AltGr serves as the right Alt key, Hyper as
// the right Super key where a layout puts it there.
constexpr std::array<KeysymKey, 17> keysymKeys { {
    { XK_Escape, KeyEvents::Key::escape },
    { XK_space, KeyEvents::Key::space },
    { XK_Return, KeyEvents::Key::returnKey },
    { XK_KP_Enter, KeyEvents::Key::keypadEnter },
    { XK_BackSpace, KeyEvents::Key::backspace },
    { XK_Control_L, KeyEvents::Key::leftControl },
    { XK_Control_R, KeyEvents::Key::rightControl },
    { XK_Shift_L, KeyEvents::Key::leftShift },
    { XK_Shift_R, KeyEvents::Key::rightShift },
    { XK_Alt_L, KeyEvents::Key::leftAlt },
    { XK_Meta_L, KeyEvents::Key::leftAlt },
    { XK_Alt_R, KeyEvents::Key::rightAlt },
    { XK_Meta_R, KeyEvents::Key::rightAlt },
    { XK_ISO_Level3_Shift, KeyEvents::Key::rightAlt },
    { XK_Super_L, KeyEvents::Key::leftSuper },
    { XK_Super_R, KeyEvents::Key::rightSuper },
    { XK_Hyper_R, KeyEvents::Key::rightSuper },
} };

// The window the window manager calls active; none where it names none or there is no manager.
Window activeWindow(Display* display, Window root, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window window = None;
    if (XGetWindowProperty(
            display, root, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data)
            == Success
        && type == XA_WINDOW && format == 32 && count == 1 && data)
        window = Window(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return window;
}

} // namespace

struct X11KeyEvents::Session
{
    Display* display = nullptr;
    Window root = 0;
    int xiOpcode = 0;
    std::unordered_map<int, Key> keyOfKeycode;
    std::set<int> xtestDevices;
    std::set<int> keysDown; // X keycodes
    Swallowing grabbed;
    std::set<QString> loggedRefusals;

    Key keyOf(int keycode) const
    {
        const auto it = keyOfKeycode.find(keycode);
        return it != keyOfKeycode.end() ? it->second : Key::other;
    }

    Modifiers modifiers() const
    {
        Modifiers held = noModifier;
        for (int keycode : keysDown)
            held |= modifierOf(keyOf(keycode));
        return held;
    }

    void readKeymap()
    {
        keyOfKeycode.clear();
        int minKeycode = 0;
        int maxKeycode = 0;
        XDisplayKeycodes(display, &minKeycode, &maxKeycode);
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
            const KeySym keysym = XkbKeycodeToKeysym(display, ::KeyCode(keycode), 0, 0);
            for (const KeysymKey& entry : keysymKeys) {
                if (entry.keysym == keysym) {
                    keyOfKeycode[keycode] = entry.key;
                    break;
                }
            }
        }
    }

    void readXtestDevices()
    {
        xtestDevices.clear();
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            if (devices[i].use == XISlaveKeyboard && QByteArray(devices[i].name).contains("XTEST"))
                xtestDevices.insert(devices[i].deviceid);
        }
        XIFreeDeviceInfo(devices);
    }

    void readKeysDown()
    {
        keysDown.clear();
        char keys[32] = {};
        XQueryKeymap(display, keys);
        for (int keycode = 0; keycode < 256; ++keycode) {
            if (keys[keycode / 8] & (1 << (keycode % 8)))
                keysDown.insert(keycode);
        }
    }

    enum class EscapeGrab { none, unmodified, any };

    static EscapeGrab escapeGrab(const Swallowing& s)
    {
        return s.escape ? EscapeGrab::any
                        : (s.unmodifiedEscape ? EscapeGrab::unmodified : EscapeGrab::none);
    }

    void grabKeysym(KeySym keysym, bool on, bool unmodifiedOnly)
    {
        const ::KeyCode keycode = XKeysymToKeycode(display, keysym);
        if (!keycode)
            return;
        // Releases only this connection's own grabs of the key.
        XUngrabKey(display, keycode, AnyModifier, root);
        if (!on)
            return;
        // One request where no other client holds a combination of the key: the server checks
        // each grab against those the window has, and 256 of them one by one held the talk
        // key's press for some 10 ms.
        if (!unmodifiedOnly) {
            const unsigned long request = NextRequest(display);
            XGrabKey(display, keycode, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
            XSync(display, False);
            bool refused = false;
            for (const X11ErrorGuard::Error& error : X11ErrorGuard::takeErrors(display))
                refused = refused || (error.requestCode == X_GrabKey && error.serial == request);
            if (!refused)
                return;
        }
        std::map<unsigned long, unsigned> stateOfRequest;
        for (unsigned state : grabStates(!unmodifiedOnly)) {
            stateOfRequest[NextRequest(display)] = state;
            XGrabKey(display, keycode, state, root, False, GrabModeAsync, GrabModeAsync);
        }
        XSync(display, False);
        std::set<unsigned> refused;
        for (const X11ErrorGuard::Error& error : X11ErrorGuard::takeErrors(display)) {
            const auto it = stateOfRequest.find(error.serial);
            if (error.requestCode == X_GrabKey && it != stateOfRequest.end())
                refused.insert(it->second);
        }
        if (refused.empty())
            return;
        // Latched modifiers make no difference to a person: name the held ones once each.
        std::set<unsigned> heldRefused;
        unsigned latched = 0;
        for (unsigned mask : latchedModifiers)
            latched |= mask;
        for (unsigned state : refused)
            heldRefused.insert(state & ~latched);
        QStringList names;
        for (unsigned state : heldRefused)
            names << modifierNames(state);
        const QString line = QStringLiteral("%1 with %2")
                                 .arg(QString::fromLatin1(XKeysymToString(keysym)),
                                     names.join(QStringLiteral(", ")));
        if (loggedRefusals.insert(line).second)
            qCWarning(lcKeys).noquote()
                << "X11KeyEvents: another client holds" << line << "— not grabbed";
    }

    // Returns whether any grab changed.
    bool applyGrabs(const Swallowing& wanted)
    {
        bool changed = false;
        if (escapeGrab(wanted) != escapeGrab(grabbed)) {
            const EscapeGrab grab = escapeGrab(wanted);
            grabKeysym(XK_Escape, grab != EscapeGrab::none, grab == EscapeGrab::unmodified);
            changed = true;
        }
        if (wanted.space != grabbed.space) {
            grabKeysym(XK_space, wanted.space, false);
            changed = true;
        }
        if (wanted.returnKeys != grabbed.returnKeys) {
            grabKeysym(XK_Return, wanted.returnKeys, false);
            grabKeysym(XK_KP_Enter, wanted.returnKeys, false);
            changed = true;
        }
        grabbed = wanted;
        return changed;
    }
};

X11KeyEvents::X11KeyEvents(QByteArray displayName, Server server)
    : m_displayName(std::move(displayName))
    , m_server(server)
{
}

X11KeyEvents::~X11KeyEvents()
{
    stop();
}

bool X11KeyEvents::start(Handler handler, StatusHandler status)
{
    if (m_thread)
        return false;
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        status(Status::failed, QStringLiteral("no wake-up pipe"));
        return true;
    }
    m_handler = std::move(handler);
    m_status = std::move(status);
    m_stopping.store(false);
    m_enabled.store(true);
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("ai.lumavert.mac.eventtap"));
    m_tapThread.store(m_thread);
    markEnd(m_thread);
    m_thread->start(QThread::HighestPriority);
    return true;
}

void X11KeyEvents::stop()
{
    if (!m_thread)
        return;
    m_stopping.store(true);
    wake();
    waitForEnd(m_thread);
    delete m_thread;
    m_thread = nullptr;
    m_tapThread.store(nullptr);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
    m_wakePipe[0] = m_wakePipe[1] = -1;
    m_handler = nullptr;
    m_status = nullptr;
}

bool X11KeyEvents::isEnabled() const
{
    return m_running.load() && m_enabled.load();
}

void X11KeyEvents::setEnabled(bool enabled)
{
    m_enabled.store(enabled);
}

void X11KeyEvents::setSwallowing(const Swallowing& swallowing)
{
    std::lock_guard lock(m_mutex);
    m_swallowing = swallowing;
    // On the tap's own thread the grabs change before the next event is read, and the round trip
    // makes sure the server holds them before anyone reacts to the event being handled.
    if (m_session && QThread::currentThread() == m_tapThread.load()) {
        if (m_session->applyGrabs(swallowing))
            XSync(m_session->display, False);
        return;
    }
    wake();
}

bool X11KeyEvents::canObserve(Key key) const
{
    // The fn key never leaves the keyboard of a PC; X11 has no keysym for it.
    return key != Key::function && key != Key::globe;
}

void X11KeyEvents::wake()
{
    if (m_wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wakePipe[1], &byte, 1);
    }
}

void X11KeyEvents::run()
{
    Display* display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display) {
        m_status(Status::failed, QStringLiteral("no X11 display"));
        return;
    }
    X11ErrorGuard::registerDisplay(display);
    X11ErrorGuard::keepErrors(display);
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)
        || XIQueryVersion(display, &major, &minor) != Success || major < 2
        || (major == 2 && minor < 1)) {
        X11ErrorGuard::unregisterDisplay(display);
        XCloseDisplay(display);
        m_status(Status::failed, QStringLiteral("the X server lacks XInput 2.1"));
        return;
    }

    Session session;
    session.display = display;
    session.root = DefaultRootWindow(display);
    session.xiOpcode = opcode;
    session.readKeymap();
    session.readXtestDevices();
    session.readKeysDown();

    unsigned char maskBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(maskBits, XI_RawKeyPress);
    XISetMask(maskBits, XI_RawKeyRelease);
    XISetMask(maskBits, XI_RawButtonPress);
    XIEventMask mask { XIAllMasterDevices, int(sizeof(maskBits)), maskBits };
    XISelectEvents(display, session.root, &mask, 1);
    const bool besideWayland = m_server == Server::besideWayland;
    const Atom activeProperty
        = besideWayland ? XInternAtom(display, "_NET_ACTIVE_WINDOW", False) : Atom(None);
    Window active = None;
    if (besideWayland) {
        XSelectInput(display, session.root, PropertyChangeMask);
        active = activeWindow(display, session.root, activeProperty);
        m_ownWindowActive.store(active != None);
    }
    XSync(display, False);
    {
        std::lock_guard lock(m_mutex);
        m_session = &session;
        session.applyGrabs(m_swallowing);
    }
    XSync(display, False);
    m_running.store(true);
    m_status(Status::running, {});

    auto deliver = [&](const Event& event) {
        if (m_enabled.load() && m_handler)
            m_handler(event);
    };

    const int xfd = ConnectionNumber(display);
    while (!m_stopping.load()) {
        {
            std::lock_guard lock(m_mutex);
            if (session.applyGrabs(m_swallowing))
                XFlush(display);
        }
        while (XPending(display) && !m_stopping.load()) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == PropertyNotify) {
                if (besideWayland && event.xproperty.atom == activeProperty) {
                    const Window now = activeWindow(display, session.root, activeProperty);
                    if (now != active) {
                        active = now;
                        ++m_activeWindowChanges;
                        m_ownWindowActive.store(now != None);
                    }
                }
                continue;
            }
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                session.readKeymap();
                continue;
            }
            if (event.type == KeyRelease) {
                // A grabbed key released after its grab was dropped (Escape that cancelled the
                // dictation) brings no raw release; without this its next press would read as a
                // repeat.
                session.keysDown.erase(int(event.xkey.keycode));
                continue;
            }
            if (event.type != GenericEvent || event.xcookie.extension != session.xiOpcode
                || !XGetEventData(display, &event.xcookie))
                continue; // includes the core key presses our grabs bring
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            if (event.xcookie.evtype == XI_RawButtonPress) {
                // Button 1 is the left button; wheel turns come as buttons 4 to 7.
                if (raw->detail == 1)
                    ++m_leftPresses;
                XFreeEventData(display, &event.xcookie);
                continue;
            }
            const int keycode = raw->detail;
            const Key key = session.keyOf(keycode);
            const bool press = event.xcookie.evtype == XI_RawKeyPress;
            const bool wasDown = session.keysDown.contains(keycode);
            // Other programs type through the XTEST device too; only the presses this process
            // sent count as its own.
            const bool synthetic = press && session.xtestDevices.contains(raw->sourceid)
                && XTestSentKeys::shared().take(keycode);
            const bool repeat = (raw->flags & XIKeyRepeat) != 0;
            XFreeEventData(display, &event.xcookie);

            if (press)
                session.keysDown.insert(keycode);
            else
                session.keysDown.erase(keycode);
            if (modifierOf(key) != noModifier) {
                // A held modifier's auto-repeat changes no flag.
                if (press != wasDown)
                    deliver({ Type::flagsChanged, key, session.modifiers(), false, 0 });
            } else if (press) {
                if (!synthetic && !repeat && !wasDown)
                    ++m_keyPresses;
                deliver({ Type::keyDown, key, session.modifiers(), repeat || wasDown,
                    synthetic ? SyntheticEventTag : 0 });
            }
        }
        if (m_stopping.load())
            break;
        pollfd fds[2] = { { xfd, POLLIN, 0 }, { m_wakePipe[0], POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            char buffer[64];
            while (::read(m_wakePipe[0], buffer, sizeof(buffer)) > 0) { }
        }
        if (fds[0].revents & (POLLHUP | POLLERR))
            break;
    }

    {
        std::lock_guard lock(m_mutex);
        session.applyGrabs({});
        m_session = nullptr;
    }
    m_running.store(false);
    XSync(display, False);
    X11ErrorGuard::unregisterDisplay(display);
    XCloseDisplay(display);
    m_status(Status::ended, {});
}

} // namespace lumavert

namespace lumavert {

std::optional<quint64> X11KeyEvents::leftButtonPresses() const
{
    if (!m_running.load() || (m_server == Server::besideWayland && !m_ownWindowActive.load()))
        return std::nullopt;
    return m_leftPresses.load() + m_activeWindowChanges.load();
}

std::optional<quint64> X11KeyEvents::keyPresses() const
{
    if (!m_running.load() || (m_server == Server::besideWayland && !m_ownWindowActive.load()))
        return std::nullopt;
    return m_keyPresses.load() + m_activeWindowChanges.load();
}

} // namespace lumavert
