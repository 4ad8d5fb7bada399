#include "platform/linux/VirtualKeyboardSynthesizer.h"

#include "platform/linux/WaylandConnection.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QLoggingCategory>

#include <wayland-client.h>

#include <array>
#include <chrono>
#include <sys/mman.h>
#include <unistd.h>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcVirtualKeys, "ai.lumavert.mac.insertion")

// wl_keyboard's values, which the virtual keyboard's requests take.
constexpr std::uint32_t keymapFormatXkbV1 = 1;
constexpr std::uint32_t keyReleased = 0;
constexpr std::uint32_t keyPressed = 1;
// The kernel's key codes are XKB's less this.
constexpr std::uint32_t xkbKeycodeOffset = 8;

// The letters at their places on a US keyboard, a to z.
constexpr std::array<std::uint32_t, 26> letterCodes { 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37,
    38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44 };
constexpr std::uint32_t backspaceCode = 14;
constexpr std::uint32_t returnCode = 28;
constexpr std::uint32_t insertCode = 110;

struct ModifierKey
{
    KeySynthesizer::Modifier modifier;
    std::uint32_t code;
    const char* keysym;
    // XKB's real modifier the key sets, and its bit in a modifier mask.
    const char* realModifier;
    std::uint32_t mask;
};

constexpr std::array<ModifierKey, 4> modifierKeys { {
    { KeySynthesizer::control, 29, "Control_L", "Control", 1u << 2 },
    { KeySynthesizer::shift, 42, "Shift_L", "Shift", 1u << 0 },
    { KeySynthesizer::alt, 56, "Alt_L", "Mod1", 1u << 3 },
    { KeySynthesizer::super, 125, "Super_L", "Mod4", 1u << 6 },
} };

std::uint32_t nowMs()
{
    using namespace std::chrono;
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

struct VirtualKeyboardSynthesizer::Wayland
{
    // First, so that it goes last.
    std::unique_ptr<WaylandConnection> connection;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;

    ~Wayland()
    {
        if (keyboard)
            zwp_virtual_keyboard_v1_destroy(keyboard);
    }
};

VirtualKeyboardSynthesizer::VirtualKeyboardSynthesizer()
    : m_wl(std::make_unique<Wayland>())
{
}

VirtualKeyboardSynthesizer::~VirtualKeyboardSynthesizer()
{
    releaseHeld();
}

std::unique_ptr<VirtualKeyboardSynthesizer> VirtualKeyboardSynthesizer::connect(
    const QByteArray& display)
{
    auto connection = WaylandConnection::connect(display, "virtual keyboard");
    if (!connection)
        return nullptr;
    auto* manager = connection->bind<zwp_virtual_keyboard_manager_v1,
        zwp_virtual_keyboard_manager_v1_destroy>(zwp_virtual_keyboard_manager_v1_interface, 1);
    if (!manager)
        return nullptr;
    std::unique_ptr<VirtualKeyboardSynthesizer> keys(new VirtualKeyboardSynthesizer);
    keys->m_wl->connection = std::move(connection);
    keys->m_wl->manager = manager;
    return keys;
}

std::optional<std::vector<std::uint32_t>> VirtualKeyboardSynthesizer::keyCodesOf(
    const Key& key, Modifiers modifiers)
{
    std::vector<std::uint32_t> codes;
    for (const ModifierKey& m : modifierKeys)
        if (modifiers & m.modifier)
            codes.push_back(m.code);
    switch (key.kind) {
    case Key::Kind::backspace:
        codes.push_back(backspaceCode);
        return codes;
    case Key::Kind::insert:
        codes.push_back(insertCode);
        return codes;
    case Key::Kind::returnKey:
        codes.push_back(returnCode);
        return codes;
    case Key::Kind::letter:
        break;
    }
    const char16_t c = key.letter.toLower().unicode();
    if (c < u'a' || c > u'z')
        return std::nullopt;
    codes.push_back(letterCodes[std::size_t(c - u'a')]);
    return codes;
}

QByteArray VirtualKeyboardSynthesizer::keymap()
{
    QByteArray codes;
    QByteArray symbols;
    const auto add = [&](std::uint32_t code, const QByteArray& keysym) {
        const QByteArray name = "<K" + QByteArray::number(code) + '>';
        codes += "  " + name + " = " + QByteArray::number(code + xkbKeycodeOffset) + ";\n";
        symbols += "  key " + name + " { [ " + keysym + " ] };\n";
    };
    for (std::size_t i = 0; i < letterCodes.size(); ++i)
        add(letterCodes[i], QByteArray(1, char('a' + i)));
    add(backspaceCode, "BackSpace");
    add(returnCode, "Return");
    add(insertCode, "Insert");
    for (const ModifierKey& m : modifierKeys)
        add(m.code, m.keysym);
    for (const ModifierKey& m : modifierKeys)
        symbols += QByteArray("  modifier_map ") + m.realModifier + " { <K"
            + QByteArray::number(m.code) + "> };\n";
    return "xkb_keymap {\n"
           "xkb_keycodes \"lumavert\" {\n  minimum = 8;\n  maximum = 255;\n"
        + codes
        + "};\n"
          "xkb_types \"lumavert\" { include \"complete\" };\n"
          "xkb_compatibility \"lumavert\" { include \"complete\" };\n"
          "xkb_symbols \"lumavert\" {\n"
        + symbols + "};\n};\n";
}

std::uint32_t VirtualKeyboardSynthesizer::modifierMask(const std::map<std::uint32_t, int>& held)
{
    std::uint32_t mask = 0;
    for (const ModifierKey& m : modifierKeys)
        if (const auto it = held.find(m.code); it != held.end() && it->second > 0)
            mask |= m.mask;
    return mask;
}

bool VirtualKeyboardSynthesizer::ensureKeyboard()
{
    Wayland& wl = *m_wl;
    if (wl.connection->failed())
        return false;
    if (wl.keyboard)
        return true;
    // The compositor maps the keymap and reads it as a string: its closing NUL goes with it.
    const QByteArray map = keymap();
    const int fd = memfd_create("lumavert-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const auto size = std::size_t(map.size()) + 1;
    const bool written = ::write(fd, map.constData(), size) == ssize_t(size);
    if (!written) {
        ::close(fd);
        return false;
    }
    wl.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        wl.manager, wl.connection->seat());
    zwp_virtual_keyboard_v1_keymap(wl.keyboard, keymapFormatXkbV1, fd, std::uint32_t(size));
    ::close(fd);
    if (!wl.connection->roundtrip())
        return false;
    qCInfo(lcVirtualKeys) << "virtual keyboard made";
    return true;
}

bool VirtualKeyboardSynthesizer::send(std::uint32_t code, bool down)
{
    Wayland& wl = *m_wl;
    zwp_virtual_keyboard_v1_key(wl.keyboard, nowMs(), code, down ? keyPressed : keyReleased);
    if (down) {
        ++m_held[code];
    } else if (const auto held = m_held.find(code); held != m_held.end() && --held->second <= 0) {
        m_held.erase(held);
    }
    // Clients take the modifiers from the seat's state, which follows this request alone.
    zwp_virtual_keyboard_v1_modifiers(wl.keyboard, modifierMask(m_held), 0, 0, 0);
    // Back once the compositor has handled the key, so what the caller does next comes after.
    return wl.connection->roundtrip();
}

bool VirtualKeyboardSynthesizer::keyDown(const Key& key, Modifiers modifiers)
{
    return press(key, modifiers, true);
}

bool VirtualKeyboardSynthesizer::keyUp(const Key& key, Modifiers modifiers)
{
    return press(key, modifiers, false);
}

bool VirtualKeyboardSynthesizer::press(const Key& key, Modifiers modifiers, bool down)
{
    const auto codes = keyCodesOf(key, modifiers);
    if (!codes)
        return false;
    std::lock_guard lock(m_mutex);
    if (!ensureKeyboard())
        return false;
    if (!down) {
        // Every key goes up, the modifiers last, even after one failed: none stays held.
        bool sent = true;
        for (auto it = codes->rbegin(); it != codes->rend(); ++it)
            sent &= send(*it, false);
        return sent;
    }
    for (std::uint32_t code : *codes)
        if (!send(code, true))
            return false;
    return true;
}

void VirtualKeyboardSynthesizer::releaseHeld()
{
    std::lock_guard lock(m_mutex);
    if (!m_wl->keyboard || m_wl->connection->failed()) {
        m_held.clear();
        return;
    }
    // One release per press; the keys come out of the list as they go.
    while (!m_held.empty())
        if (!send(m_held.begin()->first, false))
            break;
    m_held.clear();
}

} // namespace lumavert
