#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;

namespace lumavert {

// A Wayland connection of a backend's own, beside Qt's: the display, its registry's globals and
// the first seat. Globals bound here are destroyed here, before the seat, the registry and the
// display, so whatever a backend made from them must go first (hold the connection as the first
// member). Not thread-safe: one caller at a time.
class WaylandConnection
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 5000 };

    // Connects to `display` (empty: $WAYLAND_DISPLAY); none when no compositor answers in
    // `timeout` or it has no seat. `purpose` names the connection in the log.
    static std::unique_ptr<WaylandConnection> connect(const QByteArray& display,
        const char* purpose, std::chrono::milliseconds timeout = defaultTimeout);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return m_display; }
    wl_seat* seat() const { return m_seat; }
    // For a QSocketNotifier: readable when events wait, and for good once the connection broke.
    int fd() const;

    // The first global of `interface`'s name, bound at `version`; none when the compositor has
    // none or only an older one (binding above its version would end the connection). Destroyed
    // with `Destroy` when the connection goes.
    template<typename Proxy, void (*Destroy)(Proxy*)>
    Proxy* bind(const wl_interface& interface, std::uint32_t version)
    {
        return static_cast<Proxy*>(bindGlobal(
            interface, version, [](void* proxy) { Destroy(static_cast<Proxy*>(proxy)); }));
    }

    // Sends what is queued and waits until the compositor has handled it, handling the events
    // that come meanwhile; false when it did not answer within the connection's timeout, or the
    // connection broke.
    bool roundtrip();
    // Sends what is queued and handles the events already here, without waiting; false once the
    // connection broke.
    bool dispatchPending();
    // Once broken, for good: the compositor ended the connection or went away.
    bool failed() const { return m_failed; }

private:
    struct Global
    {
        std::uint32_t name;
        QByteArray interface;
        std::uint32_t version;
    };
    struct Bound
    {
        void* proxy;
        void (*destroy)(void*);
    };

    WaylandConnection(wl_display* display, const char* purpose, std::chrono::milliseconds timeout);

    void* bindFirst(const wl_interface& interface, std::uint32_t version);
    void* bindGlobal(const wl_interface& interface, std::uint32_t version, void (*destroy)(void*));
    // One read of the socket, waiting until `deadline` for events; false once broken.
    bool dispatchUntil(const QDeadlineTimer& deadline);
    bool fail();

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
        std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    const char* m_purpose;
    std::chrono::milliseconds m_timeout;
    std::vector<Global> m_globals;
    std::vector<Bound> m_bound;
    bool m_failed = false;
};

} // namespace lumavert
