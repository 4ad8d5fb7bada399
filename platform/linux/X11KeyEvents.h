#pragma once

#include "platform/KeyEvents.h"

#include <QByteArray>

#include <atomic>
#include <mutex>

class QThread;

namespace lumavert {

// The keyboard of an X11 session through XInput2 raw key events on the root window, read on a
// thread of its own ("ai.lumavert.mac.eventtap"). Raw events cannot be deleted, so the keys the
// watcher wants swallowed are grabbed on the root window beforehand and released after. A press
// counts as this system's own synthetic key only when it comes from the XTEST device and
// XTestSentKeys holds it: other programs type through that device too.
//
// Beside a Wayland compositor (Xwayland) the server hears keys and clicks only while one of its
// own windows is active, which the compositor's window manager tells in _NET_ACTIVE_WINDOW. While
// none is, the counts are unknown, and each change of the active window counts as a key and a
// click, as it may have been the user's click or Alt+Tab that the server never heard.
class X11KeyEvents final : public KeyEvents
{
public:
    enum class Server { own, besideWayland };

    // An empty display name means $DISPLAY.
    explicit X11KeyEvents(QByteArray displayName = {}, Server server = Server::own);
    ~X11KeyEvents() override;

    bool start(Handler handler, StatusHandler status) override;
    void stop() override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    void setSwallowing(const Swallowing& swallowing) override;
    bool canObserve(Key key) const override;
    // Only setEnabled switches it off; a lost display ends its thread, which reports that.
    bool mayBeDisabledSilently() const override { return false; }
    // Raw presses of button 1 on the root window, counted on the tap thread.
    std::optional<quint64> leftButtonPresses() const override;
    // Raw key presses, counted on the tap thread.
    std::optional<quint64> keyPresses() const override;

private:
    struct Session;
    void run();
    void wake();

    QByteArray m_displayName;
    QThread* m_thread = nullptr;
    Handler m_handler;
    StatusHandler m_status;
    int m_wakePipe[2] = { -1, -1 };
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_enabled { true };
    std::atomic<QThread*> m_tapThread { nullptr };
    std::atomic<quint64> m_leftPresses { 0 };
    std::atomic<quint64> m_keyPresses { 0 };
    Server m_server = Server::own;
    // Both only beside Wayland, written on the tap thread.
    std::atomic<bool> m_ownWindowActive { false };
    std::atomic<quint64> m_activeWindowChanges { 0 };

    mutable std::mutex m_mutex;
    Swallowing m_swallowing;
    Session* m_session = nullptr; // lives on the tap thread
};

} // namespace lumavert
