#pragma once

#include "platform/KeyboardGrab.h"

#include <QByteArray>

#include <mutex>

using Display = struct _XDisplay;

namespace lumavert {

// Another X client's active keyboard grab (xterm's Secure Keyboard, pinentry, a screen locker),
// asked on a connection of its own by a grab that the server always refuses: on a window that
// is never mapped, a free keyboard is refused as not viewable and a held one as already grabbed.
// No grab starts, so neither the holder nor the focused window gets an event. X names no grab's
// owner, so the holder's process stays unknown. Grabs of this process's other connections count
// as held elsewhere too.
class X11KeyboardGrab final : public KeyboardGrab
{
public:
    // An empty display name means $DISPLAY.
    explicit X11KeyboardGrab(QByteArray displayName = {});
    ~X11KeyboardGrab() override;

    bool heldElsewhere() override;

private:
    bool open();

    QByteArray m_displayName;
    std::mutex m_mutex;
    Display* m_display = nullptr;
    unsigned long m_probe = 0;
};

} // namespace lumavert
