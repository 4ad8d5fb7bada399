#pragma once

#include "platform/WindowMover.h"

#include <QByteArray>

#include <mutex>

using Display = struct _XDisplay;

namespace lumavert {

// Moves a client of the X window manager: the window in _NET_CLIENT_LIST whose _NET_WM_PID is
// the process, by a _NET_MOVERESIZE_WINDOW request when the manager lists it in _NET_SUPPORTED
// (it then keeps its own frame and placement rules), else by XMoveResizeWindow.
class X11WindowMover final : public WindowMover
{
public:
    // An empty display name means $DISPLAY.
    explicit X11WindowMover(QByteArray displayName = {});
    ~X11WindowMover() override;

    std::optional<QRect> frameOf(qint32 pid) override;
    Outcome place(qint32 pid, const QRect& frame) override;

private:
    bool open();
    unsigned long windowOf(qint32 pid);

    QByteArray m_displayName;
    std::mutex m_mutex;
    Display* m_display = nullptr;
};

} // namespace lumavert
