#pragma once

#include "platform/Workspace.h"

#include <QByteArray>

#include <memory>
#include <mutex>

using Display = struct _XDisplay;

namespace lumavert {

// The frontmost application from the X server: the window in _NET_ACTIVE_WINDOW (the input
// focus when no window manager sets it), its _NET_WM_PID, and a name from its desktop file.
// Changes are heard as X events on a connection of their own, read on the main thread.
class X11Workspace final : public Workspace
{
    Q_OBJECT
public:
    // An empty display name means $DISPLAY.
    explicit X11Workspace(QByteArray displayName = {});
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<quint64> frontmostWindow() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    // From /proc.
    QByteArray processName(qint32 pid) override;
    // From the window manager's stacking list; without one, the root window's children.
    std::vector<WindowInfo> onScreenWindows() override;
    // From _NET_CLIENT_LIST_STACKING, with _NET_FRAME_EXTENTS around each window.
    std::optional<std::vector<ClientWindow>> clientWindows() override;
    std::vector<ClientWindow> unmanagedWindows() override;
    // _NET_WM_NAME, else WM_NAME, of the active window when it is the application's, else of
    // its top-most window in the window manager's stacking list.
    std::optional<QString> windowTitle(const QString& bundleIdentifier) override;
    // A _NET_ACTIVE_WINDOW request for the process's window; false without a window manager
    // that lists its clients.
    bool activate(qint32 pid) override;

protected:
    // frontmostChanged follows PropertyNotify of the root's _NET_ACTIVE_WINDOW, and while no
    // window manager sets it, the focus changes of the top-level windows, from its first
    // connection on.
    void connectNotify(const QMetaMethod& signal) override;

private:
    struct Follower;

    bool open();
    std::optional<RunningApplication> applicationOfWindow(unsigned long window);
    std::optional<unsigned long> activeWindow();

    QByteArray m_displayName;
    std::mutex m_mutex;
    Display* m_display = nullptr;
    // Main thread.
    std::unique_ptr<Follower> m_follower;
};

} // namespace lumavert
