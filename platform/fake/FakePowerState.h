#pragma once

#include "platform/PowerState.h"

#include <atomic>

namespace lumavert {

class FakePowerState final : public PowerState
{
public:
    std::optional<bool> lidClosed() override
    {
        const int state = m_state.load();
        if (state < 0)
            return std::nullopt;
        return state == 1;
    }

    void announceWake() { emit wokeUp(); }
    // The machine announces that it is about to sleep.
    void announceSleep() { emit aboutToSleep(); }

    // Nothing means a machine without a lid.
    void setLidClosed(std::optional<bool> closed) { m_state = closed ? int(*closed) : -1; }

private:
    std::atomic<int> m_state { -1 };
};

} // namespace lumavert
