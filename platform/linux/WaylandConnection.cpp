#include "platform/linux/WaylandConnection.h"

#include <QLoggingCategory>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcWaylandConnection, "ai.lumavert.mac.insertion")

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, 60 * 60 * 1000));
}

void synced(void* data, wl_callback*, std::uint32_t)
{
    *static_cast<bool*>(data) = true;
}
constexpr wl_callback_listener syncListener { &synced };

} // namespace

WaylandConnection::WaylandConnection(
    wl_display* display, const char* purpose, std::chrono::milliseconds timeout)
    : m_display(display)
    , m_purpose(purpose)
    , m_timeout(timeout)
{
}

WaylandConnection::~WaylandConnection()
{
    for (auto it = m_bound.rbegin(); it != m_bound.rend(); ++it)
        it->destroy(it->proxy);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

std::unique_ptr<WaylandConnection> WaylandConnection::connect(
    const QByteArray& display, const char* purpose, std::chrono::milliseconds timeout)
{
    wl_display* connected = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!connected)
        return nullptr;
    std::unique_ptr<WaylandConnection> connection(
        new WaylandConnection(connected, purpose, timeout));
    static constexpr wl_registry_listener registryListener { &global, &globalRemove };
    connection->m_registry = wl_display_get_registry(connected);
    wl_registry_add_listener(connection->m_registry, &registryListener, connection.get());
    if (!connection->roundtrip())
        return nullptr;
    // Not in the bound list: the seat goes after the globals made for it.
    connection->m_seat = static_cast<wl_seat*>(connection->bindFirst(wl_seat_interface, 1));
    if (!connection->m_seat)
        return nullptr;
    return connection;
}

int WaylandConnection::fd() const
{
    return wl_display_get_fd(m_display);
}

void WaylandConnection::global(
    void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)
{
    static_cast<WaylandConnection*>(data)->m_globals.push_back({ name, interface, version });
}

void WaylandConnection::globalRemove(void* data, wl_registry*, std::uint32_t name)
{
    std::erase_if(static_cast<WaylandConnection*>(data)->m_globals,
        [name](const Global& global) { return global.name == name; });
}

void* WaylandConnection::bindFirst(const wl_interface& interface, std::uint32_t version)
{
    const auto found = std::find_if(m_globals.begin(), m_globals.end(),
        [&](const Global& global) { return global.interface == interface.name; });
    if (found == m_globals.end() || found->version < version || m_failed)
        return nullptr;
    return wl_registry_bind(m_registry, found->name, &interface, version);
}

void* WaylandConnection::bindGlobal(
    const wl_interface& interface, std::uint32_t version, void (*destroy)(void*))
{
    void* proxy = bindFirst(interface, version);
    if (proxy)
        m_bound.push_back({ proxy, destroy });
    return proxy;
}

bool WaylandConnection::fail()
{
    if (!m_failed) {
        m_failed = true;
        const int error = wl_display_get_error(m_display);
        qCWarning(lcWaylandConnection).noquote()
            << "the Wayland connection of the" << m_purpose
            << "broke:" << QString::fromLocal8Bit(std::strerror(error ? error : errno));
    }
    return false;
}

bool WaylandConnection::dispatchUntil(const QDeadlineTimer& deadline)
{
    if (m_failed)
        return false;
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            return fail();
    // A full socket takes the rest once the compositor has read some.
    while (wl_display_flush(m_display) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            return fail();
        }
        pollfd out { fd(), POLLOUT, 0 };
        if (poll(&out, 1, remainingMs(deadline)) <= 0 && deadline.hasExpired())
            break;
    }
    pollfd in { fd(), POLLIN, 0 };
    if (poll(&in, 1, remainingMs(deadline)) > 0) {
        if (wl_display_read_events(m_display) < 0)
            return fail();
    } else {
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0)
        return fail();
    return true;
}

bool WaylandConnection::dispatchPending()
{
    return dispatchUntil(QDeadlineTimer(0));
}

bool WaylandConnection::roundtrip()
{
    if (m_failed)
        return false;
    bool done = false;
    wl_callback* callback = wl_display_sync(m_display);
    wl_callback_add_listener(callback, &syncListener, &done);
    const QDeadlineTimer deadline(m_timeout);
    while (!done && !deadline.hasExpired())
        if (!dispatchUntil(deadline))
            break;
    wl_callback_destroy(callback);
    if (!done && !m_failed)
        qCWarning(lcWaylandConnection)
            << "the compositor did not answer on the Wayland connection of the" << m_purpose
            << "in time";
    return done;
}

} // namespace lumavert
