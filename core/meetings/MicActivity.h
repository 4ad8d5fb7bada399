#pragma once

#include <QString>

#include <vector>

namespace lumavert {

class ProcessAudio;

// Which programs record from a microphone right now, as the sound server lists them.
namespace MicActivity {

struct Process
{
    // 0 when unknown.
    qint32 pid = 0;
    // The program's application id; empty when unknown.
    QString bundleID;
    bool operator==(const Process&) const = default;
};

// The programs whose microphone input runs, in the server's order, without `ownPid`. Never
// fails: a server that cannot be read gives an empty list. Any thread.
std::vector<Process> processesUsingInput(qint32 ownPid);
std::vector<Process> processesUsingInput(ProcessAudio& audio, qint32 ownPid);

} // namespace MicActivity
} // namespace lumavert
