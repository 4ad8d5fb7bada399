#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace lumavert {

// Every synthetic key event this system posts carries this value as its source user data, so the
// key watcher lets it through untouched. Backends that cannot attach user data set it on events
// they recognise as coming from this system's own synthesizer.
inline constexpr qint64 SyntheticEventTag = 0x4C554D4156455254; // "LUMAVERT"

// The system-wide keyboard, seen from a tap that may delete events before the focused
// application gets them. Keys and modifiers are named in the same neutral terms on every
// backend; a backend maps its own key symbols onto them.
class KeyEvents
{
public:
    // The keys the key watcher tells apart; every other key is `other`. `function` is the fn key
    // of keyboards that report it; `globe` the extra key-down a Globe key sends with it.
    enum class Key : quint8 {
        other,
        escape,
        space,
        returnKey,
        keypadEnter,
        backspace,
        leftControl,
        rightControl,
        leftShift,
        rightShift,
        leftAlt,
        rightAlt,
        leftSuper,
        rightSuper,
        function,
        globe,
    };

    // Modifier flags: one bit per physical modifier key, so a right-hand key is told from its
    // left-hand twin.
    enum Modifier : quint32 {
        noModifier = 0,
        leftControl = 1u << 0,
        rightControl = 1u << 1,
        leftShift = 1u << 2,
        rightShift = 1u << 3,
        leftAlt = 1u << 4,
        rightAlt = 1u << 5,
        leftSuper = 1u << 6,
        rightSuper = 1u << 7,
        function = 1u << 8,
    };
    using Modifiers = quint32;

    // Either key of a pair.
    static constexpr Modifiers control = leftControl | rightControl;
    static constexpr Modifiers shift = leftShift | rightShift;
    static constexpr Modifiers alt = leftAlt | rightAlt;
    static constexpr Modifiers super = leftSuper | rightSuper;

    // The flag a key sets while it is held; none for a key that is no modifier.
    static constexpr Modifiers modifierOf(Key key)
    {
        switch (key) {
        case Key::leftControl:
            return leftControl;
        case Key::rightControl:
            return rightControl;
        case Key::leftShift:
            return leftShift;
        case Key::rightShift:
            return rightShift;
        case Key::leftAlt:
            return leftAlt;
        case Key::rightAlt:
            return rightAlt;
        case Key::leftSuper:
            return leftSuper;
        case Key::rightSuper:
            return rightSuper;
        case Key::function:
            return function;
        default:
            return noModifier;
        }
    }

    enum class Type {
        keyDown,
        // A modifier went down or up; `modifiers` holds the state after the change.
        flagsChanged,
        // The tap was switched off and must be enabled again.
        tapDisabledByTimeout,
        tapDisabledByUserInput,
    };

    struct Event
    {
        Type type = Type::keyDown;
        Key key = Key::other;
        Modifiers modifiers = noModifier;
        bool isRepeat = false;
        // SyntheticEventTag for events this system posted itself.
        qint64 sourceUserData = 0;
        bool operator==(const Event&) const = default;
    };

    enum class Disposition { pass, swallow };

    // Runs on the tap's own thread, inside the keyboard path: it must be quick.
    using Handler = std::function<Disposition(const Event&)>;

    enum class Status {
        // The tap sees the keyboard.
        running,
        // The tap could not be created; `detail` says why.
        failed,
        // The tap's thread ended.
        ended,
    };
    // Called on the tap's thread.
    using StatusHandler = std::function<void(Status, const QString& detail)>;

    // Keys that can only be deleted when the backend knows in advance that they are wanted (a
    // backend that cannot delete events after the fact grabs them beforehand). The key watcher
    // sets this whenever its state changes; a backend that deletes events directly ignores it.
    struct Swallowing
    {
        // Escape with any modifiers.
        bool escape = false;
        // Escape with no Shift, Ctrl, Alt or Super held.
        bool unmodifiedEscape = false;
        bool space = false;
        // Return and keypad Enter.
        bool returnKeys = false;
        bool operator==(const Swallowing&) const = default;
    };

    virtual ~KeyEvents() = default;

    // Creates the tap on a thread of its own and reports through `status` whether it runs. Returns
    // at once; false only when a tap already exists.
    virtual bool start(Handler handler, StatusHandler status) = 0;
    // Tears the tap down and ends its thread. Safe to call when not started.
    virtual void stop() = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Whether the system may switch the tap off without a notice, so that only a look now and
    // then finds it off.
    virtual bool mayBeDisabledSilently() const { return true; }
    // Callable from any thread.
    virtual void setSwallowing(const Swallowing& swallowing) = 0;
    // Whether a swallowed key is kept from the focused application at all; where not, the talk
    // key and the keys it claims reach the application too.
    virtual bool canSwallow() const { return true; }
    // Whether this keyboard ever reports the key (most PC keyboards never send fn).
    virtual bool canObserve(Key key) const = 0;
    // Whether the keys pressed while the talk key is held are told; where not, a release of the
    // talk key may be another key of a shortcut going up with the talk key still held.
    virtual bool seesOtherKeys() const { return true; }
    // Whether the talk key's release is told. Where it is not (a desktop whose shortcuts tell
    // presses only), each press stands for a press and a release in turn: the key starts a
    // dictation and the next press ends it. Callable from any thread.
    virtual bool tellsReleases() const { return true; }
    // How the desktop names the keys that fire `key`, where the desktop binds them and the user
    // may have chosen others in its settings; empty where the key goes by its own name. Callable
    // from any thread.
    virtual QString desktopKeyName(Key) const { return {}; }

    // How many times the left mouse button went down since the tap started (any device, any
    // window), so that a caller noting the count can tell whether the user clicked since;
    // nothing when this keyboard's tap does not see the pointer or is not running.
    virtual std::optional<quint64> leftButtonPresses() const { return std::nullopt; }
    // How many keys other than modifiers went down since the tap started, auto-repeats and
    // this system's own synthetic keys not counted, so that a caller noting the count can tell
    // whether the user typed since; nothing when the tap is not running.
    virtual std::optional<quint64> keyPresses() const { return std::nullopt; }
};

} // namespace lumavert
