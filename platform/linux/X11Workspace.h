#pragma once

#include "platform/Workspace.h"

#include <QByteArray>

#include <mutex>

using Display = struct _XDisplay;

namespace lumavert {

// The frontmost application from the X server: the window in _NET_ACTIVE_WINDOW (the input
// focus when no window manager sets it), its _NET_WM_PID, and a name from its desktop file.
class X11Workspace final : public Workspace
{
public:
    // An empty display name means $DISPLAY.
    explicit X11Workspace(QByteArray displayName = {});
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    // From /proc.
    QByteArray processName(qint32 pid) override;
    // From the window manager's stacking list; without one, the root window's children.
    std::vector<WindowInfo> onScreenWindows() override;
    // A _NET_ACTIVE_WINDOW request for the process's window; false without a window manager
    // that lists its clients.
    bool activate(qint32 pid) override;

private:
    bool open();
    std::optional<RunningApplication> applicationOfWindow(unsigned long window);

    QByteArray m_displayName;
    std::mutex m_mutex;
    Display* m_display = nullptr;
};

} // namespace lumavert
