#pragma once

#include "base/CancelToken.h"
#include "core/foundation/SerialQueue.h"
#include "core/meetings/AudioImportFailure.h"
#include "core/meetings/MeetingStream.h"
#include "platform/AudioInput.h"
#include "platform/SystemAudioTap.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <tl/expected.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
class MediaSandbox;

// One meeting recorded as two raw 16 kHz tracks, "mic.raw" and "system.raw", on one monotonic
// timeline: sample k of either track was heard k / 16,000 s after the origin.
class MeetingCapture : public std::enable_shared_from_this<MeetingCapture>
{
public:
    struct Dependencies
    {
        // Makes the microphone stream; a fresh one for every (re)build.
        AudioInputFactory microphone;
        std::shared_ptr<SystemAudio> systemAudio;
        // Paces the drain.
        Clock* clock = nullptr;
        // Now on the buffers' monotonic clock, in nanoseconds.
        std::function<quint64()> hostNowNs;
    };

    // The drain's period and the interval between two flushes of both tracks to the disk.
    static constexpr int drainMs = 250;
    static constexpr int syncEveryDrains = 20;
    static constexpr int rebuildLimit = 30;

    // Empty members of `dependencies` take the process's backends.
    static std::shared_ptr<MeetingCapture> create(QString folder, Dependencies dependencies);
    static std::shared_ptr<MeetingCapture> create(QString folder);
    ~MeetingCapture();

    MeetingCapture(const MeetingCapture&) = delete;
    MeetingCapture& operator=(const MeetingCapture&) = delete;

    // Opens both tracks (appending), the microphone and, when wanted, call audio, and starts the
    // drain. Must run on a thread with an event loop (the drain sleeps on the clock there). An
    // error means the folder, a track or the microphone could not be opened.
    tl::expected<void, QString> start(bool systemWanted);
    // Synchronous: every buffer received is in its file and both files are flushed and closed.
    void stop();

    float micLevel() const;
    float systemLevel() const;
    bool micAllZero() const;
    // Also true while a running tap has sent nothing for half a second: an idle monitor is silent.
    bool systemAllZero() const;
    // No microphone buffer for over 2 s, counted from the later of the last buffer, the last
    // rebuild and the origin.
    bool micStale() const;
    void rebuildMicIfStale();
    // The last write to either track failed (a full disk): what is heard is not being kept.
    bool tracksFailing() const;
    bool systemHeard() const;
    bool capturingSystemAudio() const;
    double elapsed() const;
    qint64 samplePosition() const;
    // Called on the drain queue with exactly the bytes each drain appended to "system.raw".
    void setSystemListener(std::function<void(const QByteArray&)> listener);

    // Waits until the drains and rebuilds queued so far have run.
    void settle();

    int micRebuilds() const;
    // Times both tracks were flushed to the disk while recording.
    int syncs() const;

    // The encoded audio of one piece, or none when the piece is silent.
    struct PieceAudio
    {
        std::optional<QString> audio;
        bool operator==(const PieceAudio&) const = default;
    };
    // Samples [from, to) of both tracks, mixed and encoded as AAC into `destination` through a
    // hidden partial file. Normalising (imported recordings) lifts a quiet piece and skips the
    // speech test; otherwise a piece with too little speech is silent. Under a second is silent.
    static tl::expected<PieceAudio, QString> pieceAudio(MediaSandbox& sandbox,
        const QString& folder, qint64 from, qint64 to, const QString& destination, bool normalise);

    // Recorded audio files decoded (in the sandbox) into "mic.raw" and "system.raw"; gives the
    // recording's length in samples. A positive offset starts the call audio that many seconds
    // late, a negative one drops its first seconds. Call-audio failures count it as empty.
    static tl::expected<qint64, AudioImport::Error> writeTracks(MediaSandbox& sandbox,
        const QString& folder, const QString& micFile, const std::optional<QString>& callFile,
        double offset, const CancelToken& cancel = {});
    static tl::expected<qint64, AudioImport::Error> writeTrack(MediaSandbox& sandbox,
        const QString& source, const QString& destination, double offset,
        const CancelToken& cancel = {});

    // The larger track's length in samples; a missing file counts 0.
    static qint64 recordedSamples(const QString& folder);
    // Samples [first, end) of a raw track, each divided by 32,767; fewer when the file ends
    // early, none when it cannot be read.
    static std::vector<float> readSamples(const QString& path, qint64 first, qint64 end);

private:
    struct Block
    {
        std::vector<float> samples;
        double rate = 0;
        quint64 host = 0;
    };

    class Track
    {
    public:
        explicit Track(QString path);
        ~Track();
        tl::expected<void, QString> open();
        void ingest(const AudioBufferView& buffer, quint64 host);
        void drain(quint64 originNs, QByteArray* appended);
        void sync();
        void close();

        struct Meter
        {
            float level = 0;
            bool zero = false;
            float peak = 0;
            quint64 lastHost = 0;
        };
        Meter meter() const;
        qint64 written() const { return m_written; }
        bool failing() const { return m_failing; }

    private:
        QString m_path;
        mutable std::mutex m_meterMutex;
        Meter m_meter;
        std::mutex m_pendingMutex;
        std::vector<Block> m_pending;
        std::vector<Block> m_taken;
        int m_fd = -1;
        qint64 m_written = 0;
        std::atomic<bool> m_failing = false;
        std::optional<Decimator> m_decimator;
        double m_decimatorRate = 0;
    };

    MeetingCapture(QString folder, Dependencies dependencies);

    tl::expected<void, QString> startMic();
    void stopMic();
    void startSystemAudio();
    void restartSystemAudio();
    void requestRebuild(const char* reason);
    void rebuildMic(const QString& reason);
    void drainTracks();
    bool isStopped() const;
    quint64 hostNow() const;

    QString m_folder;
    Dependencies m_deps;
    Track m_mic;
    Track m_system;

    mutable std::mutex m_stateMutex;
    bool m_started = false;
    bool m_stopped = false;
    bool m_systemWanted = false;
    std::atomic<bool> m_capturingSystem = false;
    // Control-queue state.
    std::shared_ptr<AudioInput> m_micInput;
    std::unique_ptr<SystemAudioTap> m_systemTap;
    QMetaObject::Connection m_outputConnection;
    std::atomic<int> m_micRebuilds = 0;
    std::atomic<bool> m_rebuildPending = false;
    std::atomic<quint64> m_lastRebuildHost = 0;
    std::atomic<int> m_syncs = 0;
    int m_drains = 0;

    std::mutex m_listenerMutex;
    std::function<void(const QByteArray&)> m_listener;

    CancelToken m_drainToken;
    quint64 m_originHost = 0;

    // Last, so that they finish their work before anything above is destroyed.
    SerialQueue m_controlQueue;
    SerialQueue m_drainQueue;
};

} // namespace lumavert
