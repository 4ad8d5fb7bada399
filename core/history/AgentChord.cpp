#include "core/history/AgentChord.h"

namespace lumavert {

bool AgentChord::withinWindow(double nowSeconds) const
{
    if (!talkDownAt)
        return false;
    const double elapsed = nowSeconds - *talkDownAt;
    return elapsed <= window; // false for NaN
}

AgentChord::Modifier AgentChord::modifier(HotkeyKey talkKey)
{
    if (talkKey == HotkeyKey::rightControl)
        return { 0x20000, { 56, 60 } }; // Shift: left, right
    return { 0x40000, { 59, 62 } }; // Control: left, right
}

} // namespace lumavert
