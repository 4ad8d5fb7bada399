#pragma once

#include <QString>

#include <functional>

namespace lumavert {

// Every synthetic key event this system posts carries this value as its source user data, so the
// key watcher lets it through untouched. Backends that cannot attach user data set it on events
// they recognise as coming from this system's own synthesizer.
inline constexpr qint64 SyntheticEventTag = 0x4C554D4156455254; // "LUMAVERT"

// The system-wide keyboard, seen from a tap that may delete events before the frontmost
// application gets them. Key codes and modifier flags are reported in one layout on every
// backend: virtual key codes and device-dependent flag bits as listed below.
class KeyEvents
{
public:
    // Key codes the key watcher uses.
    enum KeyCode : qint64 {
        keyReturn = 36,
        keySpace = 49,
        keyBackspace = 51,
        keyEscape = 53,
        keyRightCommand = 54,
        keyLeftCommand = 55,
        keyLeftShift = 56,
        keyLeftOption = 58,
        keyLeftControl = 59,
        keyRightShift = 60,
        keyRightOption = 61,
        keyRightControl = 62,
        keyFunction = 63,
        keyKeypadEnter = 76,
        keyGlobe = 179,
    };

    // Flag bits: one generic bit per modifier and one device bit per physical key.
    enum Flag : quint64 {
        flagLeftControl = 0x1,
        flagLeftShift = 0x2,
        flagRightShift = 0x4,
        flagLeftCommand = 0x8,
        flagRightCommand = 0x10,
        flagLeftOption = 0x20,
        flagRightOption = 0x40,
        flagRightControl = 0x2000,
        flagShift = 0x20000,
        flagControl = 0x40000,
        flagOption = 0x80000,
        flagCommand = 0x100000,
        flagSecondaryFn = 0x800000,
    };

    enum class Type {
        keyDown,
        // A modifier went down or up; `flags` holds the state after the change.
        flagsChanged,
        // The tap was switched off and must be enabled again.
        tapDisabledByTimeout,
        tapDisabledByUserInput,
    };

    struct Event
    {
        Type type = Type::keyDown;
        qint64 keyCode = 0;
        quint64 flags = 0;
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
        // Escape with no Shift, Control, Option or Command held.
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
    // Callable from any thread.
    virtual void setSwallowing(const Swallowing& swallowing) = 0;
    // Whether this keyboard ever reports the key with this code (most PC keyboards never send fn).
    virtual bool canObserve(qint64 keyCode) const = 0;
};

} // namespace lumavert
