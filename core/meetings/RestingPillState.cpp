#include "core/meetings/RestingPillState.h"

namespace lumavert {

RestingPillState RestingPillState::decide(const std::optional<QDateTime>& meetingSince,
    const std::optional<QString>& suggestion, bool showDot)
{
    if (meetingSince)
        return { Kind::meeting, *meetingSince, {} };
    if (suggestion)
        return { Kind::suggestion, {}, *suggestion };
    return { showDot ? Kind::dot : Kind::hidden, {}, {} };
}

} // namespace lumavert
