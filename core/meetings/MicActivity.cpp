#include "core/meetings/MicActivity.h"
#include "platform/ProcessAudio.h"

namespace lumavert::MicActivity {

std::vector<Process> processesUsingInput(qint32 ownPid)
{
    return processesUsingInput(*ProcessAudio::current(), ownPid);
}

std::vector<Process> processesUsingInput(ProcessAudio& audio, qint32 ownPid)
{
    std::vector<Process> result;
    for (const auto& process : audio.processes()) {
        if (!process.input || process.pid == ownPid)
            continue;
        result.push_back(Process { process.pid, process.bundleID });
    }
    return result;
}

} // namespace lumavert::MicActivity
