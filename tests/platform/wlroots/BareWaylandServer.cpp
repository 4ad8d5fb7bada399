#include "tests/platform/wlroots/BareWaylandServer.h"

#include <QCoreApplication>

#include <wayland-server.h>

#include <chrono>

namespace lumavert::test {

struct BareWaylandServer::Interface
{
    QByteArray name;
    wl_interface interface {
    };
    std::atomic<int>* binds = nullptr;
};

namespace {

void bindGlobal(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
{
    const auto* bound = static_cast<const BareWaylandServer::Interface*>(data);
    ++*bound->binds;
    wl_resource_create(client, &bound->interface, int(version), id);
}

} // namespace

BareWaylandServer::BareWaylandServer(const std::vector<std::pair<QByteArray, int>>& globals)
{
    m_display = wl_display_create();
    static std::atomic<int> servers = 0;
    const QByteArray name = "lumavert-bare-"
        + QByteArray::number(QCoreApplication::applicationPid()) + '-'
        + QByteArray::number(++servers);
    if (!m_display || wl_display_add_socket(m_display, name.constData()) != 0)
        return;
    m_socket = name;
    for (const auto& [interfaceName, version] : globals) {
        auto& entry = m_interfaces.emplace_back(std::make_unique<Interface>());
        entry->name = interfaceName;
        entry->interface.name = entry->name.constData();
        entry->interface.version = version;
        entry->binds = &m_binds;
        wl_global_create(m_display, &entry->interface, version, entry.get(), &bindGlobal);
    }
    m_thread = std::thread([this] {
        wl_event_loop* loop = wl_display_get_event_loop(m_display);
        while (!m_stop) {
            m_stopped = !m_answering;
            if (m_stopped) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            wl_event_loop_dispatch(loop, 10);
            wl_display_flush_clients(m_display);
        }
        wl_display_destroy_clients(m_display);
        wl_display_destroy(m_display);
    });
}

void BareWaylandServer::setAnswering(bool answering)
{
    m_answering = answering;
    // Back once the thread is past any dispatch it was in.
    while (m_thread.joinable() && m_stopped != !answering)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

BareWaylandServer::~BareWaylandServer()
{
    goAway();
}

void BareWaylandServer::goAway()
{
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
    } else if (m_display) {
        wl_display_destroy(m_display);
    }
    m_display = nullptr;
}

} // namespace lumavert::test
