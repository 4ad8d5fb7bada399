#include "platform/fake/FakeKeySynthesizer.h"

#include "platform/fake/FakeKeyEvents.h"

#include <array>

namespace lumavert {
namespace {

struct ModifierKey
{
    KeySynthesizer::Modifier modifier;
    KeyEvents::Key key;
};

constexpr std::array<ModifierKey, 4> modifierKeys { {
    { KeySynthesizer::control, KeyEvents::Key::leftControl },
    { KeySynthesizer::shift, KeyEvents::Key::leftShift },
    { KeySynthesizer::alt, KeyEvents::Key::leftAlt },
    { KeySynthesizer::super, KeyEvents::Key::leftSuper },
} };

} // namespace

bool FakeKeySynthesizer::keyDown(const Key& key, Modifiers modifiers)
{
    if (!post(key, modifiers, true))
        return false;
    if (onKeyDown)
        onKeyDown(key, modifiers);
    return true;
}

bool FakeKeySynthesizer::keyUp(const Key& key, Modifiers modifiers)
{
    return post(key, modifiers, false);
}

void FakeKeySynthesizer::attach(FakeKeyEvents* keyboard)
{
    std::lock_guard lock(m_mutex);
    m_keyboard = keyboard;
}

void FakeKeySynthesizer::setFailing(bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing = failing;
}

std::vector<FakeKeySynthesizer::Posted> FakeKeySynthesizer::posted() const
{
    std::lock_guard lock(m_mutex);
    return m_posted;
}

std::optional<KeyEvents::Key> FakeKeySynthesizer::keyOf(const Key& key)
{
    if (key.kind == Key::Kind::backspace)
        return KeyEvents::Key::backspace;
    if (key.kind == Key::Kind::insert)
        return KeyEvents::Key::other;
    if (key.kind == Key::Kind::returnKey)
        return KeyEvents::Key::returnKey;
    const char16_t c = key.letter.toLower().unicode();
    if (c < u'a' || c > u'z')
        return std::nullopt;
    return KeyEvents::Key::other;
}

bool FakeKeySynthesizer::post(const Key& key, Modifiers modifiers, bool down)
{
    FakeKeyEvents* keyboard = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_failing || !keyOf(key))
            return false;
        m_posted.push_back({ key, modifiers, down });
        keyboard = m_keyboard;
    }
    if (!keyboard)
        return true;
    // Modifier changes of the synthetic keys go through the tap like any other; the key-down
    // carries the tag.
    if (down) {
        for (const ModifierKey& m : modifierKeys) {
            if (modifiers & m.modifier)
                keyboard->pressModifier(m.key);
        }
        keyboard->typeKey(*keyOf(key), SyntheticEventTag);
    } else {
        for (const ModifierKey& m : modifierKeys) {
            if (modifiers & m.modifier)
                keyboard->releaseModifier(m.key);
        }
    }
    return true;
}

} // namespace lumavert
