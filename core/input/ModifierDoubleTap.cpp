#include "core/input/ModifierDoubleTap.h"

namespace lumavert {

bool ModifierDoubleTap::handle(const Input::Value& input)
{
    if (const auto* down = std::get_if<Input::Down>(&input)) {
        const auto* firstUp = std::get_if<FirstUp>(&m_phase);
        if (firstUp && down->at - firstUp->at <= maxGap)
            m_phase = SecondDown { down->at };
        else
            m_phase = FirstDown { down->at };
        return false;
    }
    if (const auto* up = std::get_if<Input::Up>(&input)) {
        if (const auto* first = std::get_if<FirstDown>(&m_phase)) {
            if (up->at - first->at <= maxPress)
                m_phase = FirstUp { up->at };
            else
                m_phase = Idle {};
            return false;
        }
        if (const auto* second = std::get_if<SecondDown>(&m_phase)) {
            const bool completed = up->at - second->at <= maxPress;
            m_phase = Idle {};
            return completed;
        }
    }
    m_phase = Idle {};
    return false;
}

} // namespace lumavert
