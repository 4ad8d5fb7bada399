#pragma once

#include "platform/WindowShape.h"

namespace lumavert {

// Shapes through the X shape extension, on Qt's own connection so a shape set before a map
// request reaches the server before it; does nothing off X11.
class X11WindowShape final : public WindowShape
{
public:
    void set(quint64 window, Kind kind, const std::optional<std::vector<QRect>>& region) override;
    void refuseShadow(quint64 window) override;
};

} // namespace lumavert
