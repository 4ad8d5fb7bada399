#pragma once

#include "platform/KeyEvents.h"
#include "platform/KeySynthesizer.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

class FakeKeyEvents;

// Records every synthetic key press and release. When attached to a FakeKeyEvents, the
// keystrokes also go through that keyboard's tap, tagged as this system's own.
class FakeKeySynthesizer final : public KeySynthesizer
{
public:
    struct Posted
    {
        Key key;
        Modifiers modifiers = noModifier;
        bool down = false;
        bool operator==(const Posted&) const = default;
    };

    bool keyDown(const Key& key, Modifiers modifiers) override;
    bool keyUp(const Key& key, Modifiers modifiers) override;

    // The modifiers each heldModifiers() call reports, in turn; the last one stays.
    std::vector<Modifiers> held;
    Modifiers heldModifiers() override
    {
        if (held.empty())
            return noModifier;
        const Modifiers now = held.front();
        if (held.size() > 1)
            held.erase(held.begin());
        return now;
    }

    void attach(FakeKeyEvents* keyboard);
    // While failing, nothing is posted and both calls answer false.
    void setFailing(bool failing);
    std::vector<Posted> posted() const;
    // What the focused application does with a key press (a paste reads the clipboard); called
    // on the poster's thread after the press was recorded.
    std::function<void(const Key&, Modifiers)> onKeyDown;

    // The key the keyboard reports for a key; nothing for a letter no layout has.
    static std::optional<KeyEvents::Key> keyOf(const Key& key);

private:
    bool post(const Key& key, Modifiers modifiers, bool down);

    mutable std::mutex m_mutex;
    FakeKeyEvents* m_keyboard = nullptr;
    bool m_failing = false;
    std::vector<Posted> m_posted;
};

} // namespace lumavert
