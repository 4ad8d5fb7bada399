#pragma once

#include "platform/SecureEventInput.h"

#include <map>
#include <mutex>

namespace lumavert {

class FakeSecureEventInput final : public SecureEventInput
{
public:
    void setEnabled(bool enabled)
    {
        std::lock_guard lock(m_mutex);
        m_enabled = enabled;
    }
    void setConsoleUserHolders(std::optional<std::vector<qint64>> holders)
    {
        std::lock_guard lock(m_mutex);
        m_holders = std::move(holders);
    }
    void setProcessName(qint32 pid, QByteArray name)
    {
        std::lock_guard lock(m_mutex);
        m_names[pid] = std::move(name);
    }

    bool isEnabled() override
    {
        std::lock_guard lock(m_mutex);
        return m_enabled;
    }
    std::optional<std::vector<qint64>> consoleUserHolders() override
    {
        std::lock_guard lock(m_mutex);
        return m_holders;
    }
    QByteArray processName(qint32 pid) override
    {
        std::lock_guard lock(m_mutex);
        auto found = m_names.find(pid);
        return found == m_names.end() ? QByteArray() : found->second;
    }

private:
    std::mutex m_mutex;
    bool m_enabled = false;
    std::optional<std::vector<qint64>> m_holders;
    std::map<qint32, QByteArray> m_names;
};

} // namespace lumavert
