#pragma once

#include "platform/ScreenGrab.h"

namespace lumavert {

// Reads the X screen through Qt's screen grab (the root window's pixels). What it returns is
// what the display shows, our own windows included: callers hide theirs first. In a Wayland
// session the X server is Xwayland, whose root window is black wherever a Wayland window is:
// there it is not permitted rather than a reader of black pictures.
class QtScreenGrab final : public ScreenGrab
{
public:
    explicit QtScreenGrab(bool waylandSession = false)
        : m_waylandSession(waylandSession)
    {
    }

    bool permitted() const override { return !m_waylandSession; }
    std::optional<QImage> grab(const QRect& box, double scale) override;

private:
    bool m_waylandSession = false;
};

} // namespace lumavert
