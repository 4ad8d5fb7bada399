#pragma once

#include <QByteArray>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

struct wl_display;

namespace lumavert::test {

// A Wayland server of the test's own, on a thread of its own: the globals it is given, with
// nothing behind them, for a client that only binds them. Unlike a real compositor, it can stop
// answering and it can go away under its clients.
class BareWaylandServer
{
public:
    // Interface names and versions; empty socket() when it could not listen.
    explicit BareWaylandServer(const std::vector<std::pair<QByteArray, int>>& globals);
    ~BareWaylandServer();
    BareWaylandServer(const BareWaylandServer&) = delete;
    BareWaylandServer& operator=(const BareWaylandServer&) = delete;

    const QByteArray& socket() const { return m_socket; }
    // How many binds reached it.
    int binds() const { return m_binds; }
    void setAnswering(bool answering);
    // Ends every client's connection and the server; the call is back once they are gone.
    void goAway();

    struct Interface;

private:
    wl_display* m_display = nullptr;
    QByteArray m_socket;
    std::vector<std::unique_ptr<Interface>> m_interfaces;
    std::atomic<int> m_binds = 0;
    std::atomic<bool> m_answering = true;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace lumavert::test
