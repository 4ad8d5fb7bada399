#pragma once

#include "platform/KeySynthesizer.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;
class QThread;

namespace lumavert {

namespace portal_remote {
struct Shared;
}

// Synthetic keys through the desktop portal's RemoteDesktop, for Wayland sessions where XTest
// reaches only X11 windows. The session is made on the first key: KDE's portal grants it without
// asking when the application has no app id, GNOME's asks the user once per session. A refusal
// is final for this process, so no dialog comes back on every paste. Keys go as keysyms of the
// current layout, so only shortcuts go this way, never text.
class PortalKeySynthesizer final : public KeySynthesizer
{
public:
    // `portalVersion` is that of the portal's RemoteDesktop. `wait` bounds how long a key waits
    // for the session to be granted; a grant that comes later serves the keys after it.
    explicit PortalKeySynthesizer(uint portalVersion,
        QDBusConnection bus = QDBusConnection::sessionBus(),
        std::chrono::milliseconds wait = std::chrono::seconds(5));
    ~PortalKeySynthesizer() override;

    bool keyDown(const Key& key, Modifiers modifiers) override;
    bool keyUp(const Key& key, Modifiers modifiers) override;
    void releaseHeld() override;

    // The keysyms of the modifiers, in the order they are pressed, then the key's; none when
    // the key has no keysym.
    static std::optional<std::vector<std::uint32_t>> keysymsOf(const Key& key, Modifiers modifiers);

private:
    // The granted session's handle; empty when none came in time or the user refused.
    QString session();
    // The key with its modifiers pressed (modifiers first) or released (modifiers last).
    bool send(const Key& key, Modifiers modifiers, bool down);
    bool post(const QString& session, std::uint32_t keysym, bool down);

    uint m_version;
    QDBusConnection m_bus;
    std::chrono::milliseconds m_wait;
    std::shared_ptr<portal_remote::Shared> m_shared;
    // The portal's answers arrive here while the main thread waits.
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    // Keysyms pressed here and not yet released, with how many presses each has.
    std::mutex m_heldMutex;
    std::map<std::uint32_t, int> m_held;
};

} // namespace lumavert
