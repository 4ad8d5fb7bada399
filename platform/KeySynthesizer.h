#pragma once

#include <QChar>

namespace lumavert {

// Synthetic keystrokes for the focused application (paste, copy, undo, clearing a field). Every
// event carries SyntheticEventTag where the platform can attach it (see KeyEvents.h), so the key
// watcher lets it through. Down and up are separate so that callers can wait between them.
class KeySynthesizer
{
public:
    enum Modifier : unsigned {
        noModifier = 0,
        control = 1,
        shift = 2,
        alt = 4,
        super = 8,
    };
    using Modifiers = unsigned;

    struct Key
    {
        enum class Kind { letter, backspace, insert, returnKey };
        Kind kind = Kind::letter;
        // A Latin letter, found in the current keyboard layout (case does not matter).
        QChar letter;

        static Key ofLetter(QChar letter) { return { Kind::letter, letter }; }
        static Key backspace() { return { Kind::backspace, {} }; }
        // The Insert key (Shift+Insert pastes in X terminals).
        static Key insert() { return { Kind::insert, {} }; }
        // Return, which sends what a chat's field holds.
        static Key returnKey() { return { Kind::returnKey, {} }; }
        bool operator==(const Key&) const = default;
    };

    virtual ~KeySynthesizer() = default;

    // Presses the modifiers, then the key. False when the events cannot be made or posted.
    virtual bool keyDown(const Key& key, Modifiers modifiers) = 0;
    // Releases the key, then the modifiers.
    virtual bool keyUp(const Key& key, Modifiers modifiers) = 0;
    // The modifiers held down now, by the user or anyone; none where that cannot be read.
    virtual Modifiers heldModifiers() { return noModifier; }
    // Lets go of every key this synthesizer pressed and has not released. A press whose release
    // never comes (the application quit between them) would otherwise stay down for the whole
    // desktop, repeating.
    virtual void releaseHeld() { }
};

} // namespace lumavert
