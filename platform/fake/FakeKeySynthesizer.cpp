#include "platform/fake/FakeKeySynthesizer.h"

#include "platform/fake/FakeKeyEvents.h"

#include <array>

namespace lumavert {
namespace {

// The Help/Insert key of the Mac layout.
constexpr qint64 insertKeyCode = 114;
// Virtual key codes of the letters a to z on the US layout.
constexpr std::array<qint64, 26> letterCodes { 0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31,
    35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6 };

struct ModifierKey
{
    KeySynthesizer::Modifier modifier;
    qint64 keyCode;
};

constexpr std::array<ModifierKey, 4> modifierKeys { {
    { KeySynthesizer::control, KeyEvents::keyLeftControl },
    { KeySynthesizer::shift, KeyEvents::keyLeftShift },
    { KeySynthesizer::alt, KeyEvents::keyLeftOption },
    { KeySynthesizer::super, KeyEvents::keyLeftCommand },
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

qint64 FakeKeySynthesizer::keyCodeOf(const Key& key)
{
    if (key.kind == Key::Kind::backspace)
        return KeyEvents::keyBackspace;
    if (key.kind == Key::Kind::insert)
        return insertKeyCode;
    const char16_t c = key.letter.toLower().unicode();
    if (c < u'a' || c > u'z')
        return -1;
    return letterCodes[c - u'a'];
}

bool FakeKeySynthesizer::post(const Key& key, Modifiers modifiers, bool down)
{
    FakeKeyEvents* keyboard = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_failing || keyCodeOf(key) < 0)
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
                keyboard->pressModifier(m.keyCode);
        }
        keyboard->typeKey(keyCodeOf(key), SyntheticEventTag);
    } else {
        for (const ModifierKey& m : modifierKeys) {
            if (modifiers & m.modifier)
                keyboard->releaseModifier(m.keyCode);
        }
    }
    return true;
}

} // namespace lumavert
