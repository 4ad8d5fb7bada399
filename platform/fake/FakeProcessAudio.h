#pragma once

#include "platform/ProcessAudio.h"

#include <mutex>

namespace lumavert {

class FakeProcessAudio final : public ProcessAudio
{
public:
    std::vector<AudioProcessSnapshot> processes() override
    {
        std::lock_guard lock(m_mutex);
        return m_processes;
    }

    void setProcesses(std::vector<AudioProcessSnapshot> processes)
    {
        std::lock_guard lock(m_mutex);
        m_processes = std::move(processes);
    }

private:
    std::mutex m_mutex;
    std::vector<AudioProcessSnapshot> m_processes;
};

} // namespace lumavert
