#pragma once

#include <QObject>
#include <QString>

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

// Which programs play and record sound. Lives on the main thread; asked from any.
class ProcessAudio : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ProcessAudio() override = default;

    // Every program with a stream, in the server's order; empty when it cannot be read.
    virtual std::vector<AudioProcessSnapshot> processes() = 0;

    // Whether recordingChanged comes now (the server is reachable and tells of its streams);
    // where it does not, the caller polls.
    virtual bool watching() const { return false; }

    static std::shared_ptr<ProcessAudio> current();
    static void install(std::shared_ptr<ProcessAudio> audio);

signals:
    // On the main thread, whenever a record stream appears, goes, pauses or resumes, and when the
    // server goes away. A backend may follow the server only once this is connected.
    void recordingChanged();
};

} // namespace lumavert
