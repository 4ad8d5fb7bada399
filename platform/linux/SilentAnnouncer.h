#pragma once

#include "platform/Announcer.h"

namespace lumavert {

// Qt 6.4 gives AT-SPI no announcement event, and the bus has no call of its own for one: the
// notice goes unsaid, and the window that came up is what a screen reader finds.
class SilentAnnouncer final : public Announcer
{
public:
    void announce(const QString&, Priority) override { }
};

} // namespace lumavert
