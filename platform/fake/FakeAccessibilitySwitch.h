#pragma once

#include "platform/AccessibilitySwitch.h"

#include <functional>
#include <mutex>
#include <vector>

namespace lumavert {

// A switch held in memory; records every value set.
class FakeAccessibilitySwitch final : public AccessibilitySwitch
{
public:
    explicit FakeAccessibilitySwitch(std::optional<bool> enabled = false)
        : m_enabled(enabled)
    {
    }

    // Runs before every set, outside the lock (tests block here).
    std::function<void()> beforeSet;
    bool refuseSets = false;

    std::optional<bool> isEnabled() override
    {
        std::lock_guard lock(m_mutex);
        return m_enabled;
    }
    bool setEnabled(bool enabled) override
    {
        if (beforeSet)
            beforeSet();
        std::lock_guard lock(m_mutex);
        m_sets.push_back(enabled);
        if (refuseSets)
            return false;
        m_enabled = enabled;
        return true;
    }
    // As the desktop changed it, or none where it can't be read; not recorded as a set.
    void setState(std::optional<bool> enabled)
    {
        std::lock_guard lock(m_mutex);
        m_enabled = enabled;
    }
    std::vector<bool> sets() const
    {
        std::lock_guard lock(m_mutex);
        return m_sets;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<bool> m_enabled;
    std::vector<bool> m_sets;
};

} // namespace lumavert
