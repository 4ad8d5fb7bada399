#pragma once

#include <QDateTime>

namespace lumavert {

// When the latest theme crossfade started; the distant past before the first. The crossfade
// makes every page again, and a page made within `restoreSeconds` of it keeps what it showed.
class PageCrossfade
{
public:
    static constexpr double restoreSeconds = 1.5;

    virtual ~PageCrossfade() = default;
    virtual QDateTime lastStart() const = 0;
};

} // namespace lumavert
