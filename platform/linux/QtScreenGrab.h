#pragma once

#include "platform/ScreenGrab.h"

namespace lumavert {

// Reads the X screen through Qt's screen grab (the root window's pixels). What it returns is
// what the display shows, our own windows included: callers hide theirs first.
class QtScreenGrab final : public ScreenGrab
{
public:
    bool permitted() const override { return true; }
    std::optional<QImage> grab(const QRect& box, double scale) override;
};

} // namespace lumavert
