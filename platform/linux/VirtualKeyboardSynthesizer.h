#pragma once

#include "platform/KeySynthesizer.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// Synthetic keys through the compositor's virtual keyboard (wlroots desktops such as sway), on a
// Wayland connection of its own, for Wayland sessions where XTest reaches only X11 windows and
// the portal has no remote desktop. The keyboard brings its own keymap, so a shortcut's letter is
// the same key whatever layout the user types with; only shortcuts go this way, never text. The
// keyboard is made on the first key, so a session that never pastes shows no extra device.
class VirtualKeyboardSynthesizer final : public KeySynthesizer
{
public:
    // Connects to `display` (empty: $WAYLAND_DISPLAY); none when there is no compositor or it
    // offers no virtual keyboard.
    static std::unique_ptr<VirtualKeyboardSynthesizer> connect(const QByteArray& display = {});
    ~VirtualKeyboardSynthesizer() override;

    bool keyDown(const Key& key, Modifiers modifiers) override;
    bool keyUp(const Key& key, Modifiers modifiers) override;
    void releaseHeld() override;

    // The kernel's key codes of the modifiers, in the order they are pressed, then the key's, at
    // their places on a US keyboard; none when the keymap has no such key.
    static std::optional<std::vector<std::uint32_t>> keyCodesOf(
        const Key& key, Modifiers modifiers);
    // The XKB keymap uploaded to the compositor: every key keyCodesOf names, and no other.
    static QByteArray keymap();
    // The modifier state the keys in `held` give, as the keymap's modifier bits.
    static std::uint32_t modifierMask(const std::map<std::uint32_t, int>& held);

    struct Wayland;

private:
    VirtualKeyboardSynthesizer();

    // Under the mutex. Makes the keyboard on first use; false once the connection failed.
    bool ensureKeyboard();
    bool send(std::uint32_t code, bool down);
    // The key with its modifiers pressed (modifiers first) or released (modifiers last).
    bool press(const Key& key, Modifiers modifiers, bool down);

    std::mutex m_mutex;
    std::unique_ptr<Wayland> m_wl;
    // Keys pressed here and not yet released, with how many presses each has.
    std::map<std::uint32_t, int> m_held;
};

} // namespace lumavert
