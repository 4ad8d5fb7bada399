#pragma once

#include "platform/Workspace.h"

#include <map>

namespace lumavert {

// Running applications set by the test; one of them, or none, in front.
class FakeWorkspace final : public Workspace
{
public:
    // Adds (or replaces) a running application.
    void add(const RunningApplication& application)
    {
        m_running[application.processIdentifier] = application;
    }
    void setFrontmost(std::optional<qint32> pid) { m_frontmost = pid; }
    void setProcessName(qint32 pid, QByteArray name) { m_names[pid] = std::move(name); }
    int frontmostQueries() const { return m_frontmostQueries; }

    std::optional<RunningApplication> frontmostApplication() override
    {
        ++m_frontmostQueries;
        return m_frontmost ? runningApplication(*m_frontmost) : std::nullopt;
    }

    std::optional<RunningApplication> runningApplication(qint32 pid) override
    {
        auto found = m_running.find(pid);
        if (found == m_running.end())
            return std::nullopt;
        return found->second;
    }

    QByteArray processName(qint32 pid) override
    {
        auto found = m_names.find(pid);
        return found == m_names.end() ? QByteArray() : found->second;
    }

private:
    std::map<qint32, RunningApplication> m_running;
    std::map<qint32, QByteArray> m_names;
    std::optional<qint32> m_frontmost;
    int m_frontmostQueries = 0;
};

} // namespace lumavert
