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
        return { KeyEvents::shift, { KeyEvents::Key::leftShift, KeyEvents::Key::rightShift } };
    return { KeyEvents::control, { KeyEvents::Key::leftControl, KeyEvents::Key::rightControl } };
}

} // namespace lumavert
