#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumavert::test {

// What the private session's null sink ("lumavert_null") plays, heard on its monitor, for
// tests of what the process plays on the real sound server. One such test at a time holds the
// session's sound lock.
class SinkMonitor
{
public:
    static constexpr int rate = 44100;
    // Louder than the silence around what a test plays.
    static constexpr qint16 quiet = 2000;

    SinkMonitor();
    ~SinkMonitor();
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    // Takes the lock and makes the null sink the unmuted default at full volume.
    bool prepare();
    // From now on, as mono frames at `rate`; returns once silence flows.
    bool record();
    // Reads on until `frames` frames of silence follow the last loud one.
    void recordUntilQuiet(int frames);
    const QByteArray& recording() const { return m_recording; }
    // The frames of the recording louder than `quiet`.
    std::vector<qint16> loudFrames() const;

    static QString pactl(const QStringList& arguments);
    // The playback streams this process has open on the server, as the server lists them.
    static int ownSinkInputs();
    // `frames` mono frames rising by one a frame from `from`, as 16-bit samples, so that each
    // frame heard on the monitor tells which it was.
    static QByteArray ramp(int frames, qint16 from);

private:
    QProcess m_recorder;
    QByteArray m_recording;
    QLockFile m_lock;
    bool m_locked = false;
};

} // namespace lumavert::test
