#include "core/input/EscapeRoute.h"

namespace lumavert::EscapeRouting {

EscapeRoute route(bool sessionActive, bool externalSession, bool windowOpen, bool modified)
{
    if (sessionActive)
        return EscapeRoute::session;
    if (externalSession)
        return EscapeRoute::external;
    if (windowOpen && !modified)
        return EscapeRoute::window;
    return EscapeRoute::app;
}

} // namespace lumavert::EscapeRouting
