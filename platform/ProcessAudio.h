#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace lumavert {

// One program as the sound server sees it.
struct AudioProcessSnapshot
{
    quint32 objectID = 0;
    // 0 when unknown.
    qint32 pid = 0;
    // The program's application id (desktop-file id where the server knows it, else its
    // executable's name); empty when unknown.
    QString bundleID;
    // It plays sound right now.
    bool output = false;
    // It records from a microphone right now.
    bool input = false;
    bool operator==(const AudioProcessSnapshot&) const = default;
};

// Which programs play and record sound.
class ProcessAudio
{
public:
    virtual ~ProcessAudio() = default;

    // Every program with a stream, in the server's order; empty when it cannot be read.
    virtual std::vector<AudioProcessSnapshot> processes() = 0;

    // Calls `changed`, from any thread, whenever a record stream appears, goes, pauses or resumes,
    // and when the server goes away; the calls end when the returned watch is dropped. None where
    // the server tells nothing: the caller polls.
    using Watch = std::shared_ptr<void>;
    virtual Watch watchRecording(std::function<void()> changed)
    {
        (void)changed;
        return nullptr;
    }
    // Whether a watch's calls come now (the server is reachable and tells of its streams).
    virtual bool watching() const { return false; }

    static std::shared_ptr<ProcessAudio> current();
    static void install(std::shared_ptr<ProcessAudio> audio);
};

} // namespace lumavert
