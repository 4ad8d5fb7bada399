#pragma once

#include "platform/PowerState.h"

#include <atomic>
#include <vector>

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

    void addSleepListener(std::function<void()> listener) override
    {
        m_sleepListeners.push_back(std::move(listener));
    }

    void addWakeListener(std::function<void()> listener) override
    {
        m_wakeListeners.push_back(std::move(listener));
    }

    void announceWake()
    {
        for (const auto& listener : m_wakeListeners)
            listener();
    }

    // The machine announces that it is about to sleep.
    void announceSleep()
    {
        for (const auto& listener : m_sleepListeners)
            listener();
    }

    // Nothing means a machine without a lid.
    void setLidClosed(std::optional<bool> closed) { m_state = closed ? int(*closed) : -1; }

private:
    std::atomic<int> m_state { -1 };
    std::vector<std::function<void()>> m_sleepListeners;
    std::vector<std::function<void()>> m_wakeListeners;
};

} // namespace lumavert
