#include "platform/linux/XTestKeySynthesizer.h"

#include "platform/linux/XTestSentKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <vector>

namespace lumavert {
namespace {

// X key codes of the letters a to z on a US keyboard, for layouts that lack the letter.
constexpr std::array<unsigned, 26> usLetterKeycodes { 38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45,
    46, 58, 57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52 };

struct ModifierKeysym
{
    KeySynthesizer::Modifier modifier;
    KeySym keysym;
};

constexpr std::array<ModifierKeysym, 4> modifierKeysyms { {
    { KeySynthesizer::control, XK_Control_L },
    { KeySynthesizer::shift, XK_Shift_L },
    { KeySynthesizer::alt, XK_Alt_L },
    { KeySynthesizer::super, XK_Super_L },
} };

} // namespace

XTestKeySynthesizer::XTestKeySynthesizer(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

XTestKeySynthesizer::~XTestKeySynthesizer()
{
    releaseHeld();
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestKeySynthesizer::releaseHeld()
{
    std::lock_guard lock(m_mutex);
    if (!m_display || m_held.empty())
        return;
    for (const auto& [keycode, presses] : m_held)
        XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    m_held.clear();
    XSync(m_display, False);
}

bool XTestKeySynthesizer::keyDown(const Key& key, Modifiers modifiers)
{
    return post(key, modifiers, true);
}

bool XTestKeySynthesizer::keyUp(const Key& key, Modifiers modifiers)
{
    return post(key, modifiers, false);
}

KeySynthesizer::Modifiers XTestKeySynthesizer::heldModifiers()
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return noModifier;
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(
            m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return noModifier;
    Modifiers held = noModifier;
    if (mask & ShiftMask)
        held |= shift;
    if (mask & ControlMask)
        held |= control;
    if (mask & Mod1Mask)
        held |= alt;
    if (mask & Mod4Mask)
        held |= super;
    return held;
}

bool XTestKeySynthesizer::open()
{
    if (m_display)
        return true;
    m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!m_display)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    return true;
}

unsigned XTestKeySynthesizer::keycodeOf(const Key& key)
{
    if (key.kind == Key::Kind::backspace)
        return XKeysymToKeycode(m_display, XK_BackSpace);
    if (key.kind == Key::Kind::insert)
        return XKeysymToKeycode(m_display, XK_Insert);
    if (key.kind == Key::Kind::returnKey)
        return XKeysymToKeycode(m_display, XK_Return);
    const char16_t c = key.letter.toLower().unicode();
    if (c < u'a' || c > u'z')
        return 0;
    // Latin letters' keysyms are their lower-case ASCII codes.
    const unsigned keycode = XKeysymToKeycode(m_display, KeySym(c));
    return keycode ? keycode : usLetterKeycodes[c - u'a'];
}

bool XTestKeySynthesizer::post(const Key& key, Modifiers modifiers, bool down)
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return false;
    const unsigned keycode = keycodeOf(key);
    if (!keycode)
        return false;
    std::vector<unsigned> modifierKeycodes;
    for (const ModifierKeysym& m : modifierKeysyms) {
        if (!(modifiers & m.modifier))
            continue;
        const unsigned modifierKeycode = XKeysymToKeycode(m_display, m.keysym);
        if (!modifierKeycode)
            return false;
        modifierKeycodes.push_back(modifierKeycode);
    }
    bool posted = true;
    const auto press = [&](unsigned code) {
        posted &= XTestFakeKeyEvent(m_display, code, True, CurrentTime) != 0;
        ++m_held[code];
    };
    const auto release = [&](unsigned code) {
        posted &= XTestFakeKeyEvent(m_display, code, False, CurrentTime) != 0;
        if (const auto held = m_held.find(code); held != m_held.end() && --held->second <= 0)
            m_held.erase(held);
    };
    if (down) {
        for (unsigned modifierKeycode : modifierKeycodes)
            press(modifierKeycode);
        // Recorded first: the key watcher may see the press before this call returns.
        XTestSentKeys::shared().record(int(keycode));
        press(keycode);
    } else {
        release(keycode);
        for (auto it = modifierKeycodes.rbegin(); it != modifierKeycodes.rend(); ++it)
            release(*it);
    }
    XFlush(m_display);
    return posted;
}

} // namespace lumavert
