#pragma once

#include "base/CancelToken.h"
#include "core/foundation/SerialQueue.h"
#include "core/input/AudioCapturing.h"
#include "core/input/AudioConverter.h"
#include "core/input/DigitalSilence.h"
#include "platform/AudioDevices.h"
#include "platform/AudioInput.h"
#include "platform/Clock.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lumavert {

// Records the microphone for one dictation into a CAF file of 16 kHz mono 16-bit PCM, feeds the
// same samples to an optional live sink, reports a level per buffer, notices an input that sends
// only zeros, survives input-device changes by rebuilding its graph (with a circuit breaker),
// and after key-up waits briefly for the audio up to the stop, so the end of the last word is
// kept: short buffers from then on, and the first written one that reaches the stop's moment.
//
// Threads: the tap thread only meters and hands each buffer over through a preallocated ring
// (it never blocks or allocates once warm); conversion, file writes, the sink and rebuilds run
// on the write queue "ai.lumavert.mac.audio.write".
class AudioCaptureEngine final : public AudioCapturing,
                                 public std::enable_shared_from_this<AudioCaptureEngine>
{
public:
    using CaptureError = lumavert::CaptureError;
    using WriterFactory = std::function<tl::expected<std::unique_ptr<CAFWriter>, CAFWriter::Error>(
        const QString& path, const AudioFormat& format)>;

    // Everything the engine talks to; empty members take the process's own.
    struct Dependencies
    {
        AudioInputFactory makeInput;
        std::shared_ptr<AudioDevices> devices;
        Clock* clock = nullptr;
        // Blocks the calling thread (the pause before a refused tap is tried again).
        std::function<void(std::chrono::milliseconds)> pause;
        WriterFactory openWriter;
    };

    static constexpr int maxRebuildsPerSession = 5;
    // Buffers the tap thread can hand over before the write queue must catch up: 6 s of 20 ms.
    static constexpr size_t tapRingBuffers = 300;
    static constexpr int levelHistoryLimit = 6000;
    // A buffer of at most 20 ms: the first frame after key-down waits for one whole buffer.
    static constexpr std::chrono::milliseconds tapBufferDuration { 20 };
    static quint32 tapBufferFrames(double sampleRate);
    static constexpr std::chrono::milliseconds tailTimeout { 160 };
    static constexpr std::chrono::milliseconds tapRetryPause { 150 };
    static constexpr int writeFailureLimit = 15;
    // The most audio a pre-roll keeps: the newest, so that it runs on into the recording.
    static constexpr std::chrono::milliseconds prerollLimit { 2000 };

    AudioCaptureEngine();
    explicit AudioCaptureEngine(Dependencies dependencies);
    ~AudioCaptureEngine() override;

    AudioCaptureEngine(const AudioCaptureEngine&) = delete;
    AudioCaptureEngine& operator=(const AudioCaptureEngine&) = delete;

    // Prepares a graph without starting it, so the next start is a plain engine start.
    void prewarm();
    // Opens the microphone ahead of a dictation that may not come. Its audio stays in memory,
    // never on disk, until start() puts it at the head of the recording or dropPreroll() forgets
    // it and closes the microphone.
    tl::expected<void, CaptureError> preroll();
    void dropPreroll();
    bool isPrerolling() const;
    tl::expected<void, CaptureStartError> start(const QString& path, PcmSink pcmSink = {}) override;
    QCoro::Task<AudioCaptureResult> stop() override;

    const AudioFormat& targetFormat() const { return m_targetFormat; }
    bool isPrewarmed() const { return m_isPrewarmed; }

    // A short label of the default input's transport, for logs.
    static QString inputKindLabel();
    static QString inputKindLabel(AudioDevices& devices);

private:
    struct TapRing;

    tl::expected<void, CaptureError> buildGraph(
        const QString& reason, bool startEngine, bool isRetry);
    // Keeping the converter lets buffers already handed over still be written.
    void teardown(bool keepConverter = false);
    void observeConfigurationChanges(const std::shared_ptr<AudioInput>& input);
    void stopObserving(const std::shared_ptr<AudioInput>& input);
    std::shared_ptr<AudioInput> currentInput() const;
    void setInput(std::shared_ptr<AudioInput> input);
    std::optional<quint32> defaultDevice() const;
    QString defaultDeviceName() const;
    void armSilence(std::optional<quint32> device);
    // The graph running on the default input: the prewarmed one when it is on that device.
    tl::expected<void, CaptureError> runGraph(std::optional<quint32> device, const QString& reason);
    void resetCaptureLocked();
    void resetMeters(quint64 startedNs);

    // Tap thread.
    void handleTapBuffer(const AudioBufferView& buffer);
    void meter(const AudioBufferView& buffer);
    void checkDigitalSilence(float peak, double seconds);
    void ringBell();

    // Write queue.
    void drainRing();
    void logFirstBuffer(const AudioFormat& format, quint32 frames, quint64 hostNs);
    void convertAndWrite(const AudioBufferView& buffer, quint64 hostNs);
    void writeConverted(CAFWriter& writer, const qint16* samples, quint32 frames, quint64 hostNs);
    void keepPrerolled(const qint16* samples, quint32 frames, quint64 hostNs);
    // Puts the pre-rolled audio at the head of the recording; later buffers follow it.
    void adoptPreroll(const std::shared_ptr<CAFWriter>& writer);
    void measureWrittenPeak(const qint16* samples, quint32 frames);
    void rebuildAfterConfigurationChange(qint64 framesAtChange);
    // Without a date, any write ends the wait; with one, a write whose audio reaches the
    // moment the stop began.
    void resumeTailWaiter(std::optional<quint64> writtenUntilNs = std::nullopt);

    // Posting thread of the configuration change.
    void configurationChanged();

    QCoro::Task<void> awaitTailBuffer(std::chrono::milliseconds timeout, quint64 untilNs);
    AudioCaptureResult snapshot();
    void bellLoop();

    const AudioFormat m_targetFormat;
    AudioInputFactory m_makeInput;
    std::shared_ptr<AudioDevices> m_devices;
    Clock* m_clock;
    std::function<void(std::chrono::milliseconds)> m_pause;
    WriterFactory m_openWriter;

    // Graph: the pointer under m_inputMutex (short holds only); builds and teardowns one at a
    // time under m_graphMutex.
    mutable std::mutex m_inputMutex;
    std::shared_ptr<AudioInput> m_input;
    std::recursive_mutex m_graphMutex;
    bool m_observing = false;

    std::mutex m_converterMutex;
    std::shared_ptr<AudioConverter> m_converter;

    std::optional<quint32> m_prewarmedDevice;
    std::atomic<bool> m_isPrewarmed { false };

    // Per-capture state under m_stateMutex; never held while a callback runs.
    mutable std::mutex m_stateMutex;
    std::shared_ptr<CAFWriter> m_writer;
    PcmSink m_pcmSink;
    qint64 m_framesWritten = 0;
    bool m_stopped = false;
    std::optional<QDateTime> m_startedAt;
    std::vector<double> m_gapMarkers;
    int m_rebuildCount = 0;
    int m_consecutiveWriteFailures = 0;
    bool m_writeFailureReported = false;
    float m_writtenPeakLevel = 0;
    bool m_writtenPeakDidRun = false;
    std::optional<quint32> m_sessionDevice;
    std::optional<CancelToken> m_tailWaiter;
    quint64 m_tailUntilNs = 0;
    bool m_firstBufferLogged = false;
    int m_droppedBuffers = 0;
    std::optional<AudioCaptureResult> m_result;
    // Converted audio of a pre-roll and the moment its newest sample ends.
    bool m_prerolling = false;
    std::vector<qint16> m_prerolled;
    quint64 m_prerolledUntilNs = 0;

    // Shared with the tap thread, which must not wait for a lock.
    std::atomic<bool> m_stopping { false };
    std::atomic<float> m_peakLevel { 0 };
    std::atomic<int> m_levelCount { 0 };
    std::vector<float> m_levelHistory;
    std::atomic<bool> m_meteringDidRun { false };
    std::atomic<bool> m_meteringBlindReported { false };
    std::atomic<bool> m_expectingOwnSwitch { false };
    std::atomic<qint64> m_startedClockNs { 0 };
    // The armed silence detector, handed to the tap thread by generation.
    std::atomic<quint64> m_silenceGeneration { 0 };
    std::atomic<double> m_silenceWindow { 0 };
    std::atomic<qint64> m_silenceDevice { -1 };
    // Owned by the tap thread.
    quint64 m_tapSilenceGeneration = 0;
    std::optional<DigitalSilence> m_tapSilence;

    std::unique_ptr<TapRing> m_ring;
    std::vector<qint16> m_output;

    // Wakes the write queue without the tap thread allocating: the tap thread bumps the bell,
    // the bell thread queues the drain.
    std::atomic<int> m_bell { 0 };
    std::atomic<bool> m_bellQuit { false };
    std::thread m_bellThread;

    SerialQueue m_queue { QStringLiteral("ai.lumavert.mac.audio.write") };
};

} // namespace lumavert
