#pragma once

#include "platform/CalendarSource.h"

namespace lumavert {

// Access as the test sets it; a request grants or refuses as told.
class FakeCalendarSource final : public CalendarSource
{
public:
    Access current = Access::notDetermined;
    bool grantOnRequest = true;
    int requests = 0;

    Access access() override { return current; }
    QCoro::Task<bool> requestAccess() override
    {
        ++requests;
        current = grantOnRequest ? Access::granted : Access::denied;
        co_return grantOnRequest;
    }
};

} // namespace lumavert
