#pragma once

#include "platform/AudioInput.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace lumavert {

class FakeAudioInput;

// A scripted audio system: it makes the streams a capture engine asks for, and a test feeds the
// running stream's callback, refuses opens or starts, changes the input format and announces
// configuration changes.
class FakeAudioSystem : public std::enable_shared_from_this<FakeAudioSystem>
{
public:
    static std::shared_ptr<FakeAudioSystem> create();

    AudioInputFactory factory();

    // The format of streams made from now on.
    void setInputFormat(const AudioFormat& format);
    AudioFormat inputFormat() const;
    // The next `count` opens are refused with `reason`.
    void refuseOpens(int count, const QString& reason = QStringLiteral("device busy"));
    // The next `count` starts fail with `reason`.
    void failStarts(int count, const QString& reason = QStringLiteral("start failed"));

    // Feeds the newest stream's callback, as its audio thread would. False when none runs.
    bool deliver(const AudioBufferView& buffer);
    bool deliverInt16(
        const std::vector<qint16>& interleaved, double sampleRate = 16000, quint32 channels = 1);
    bool deliverFloat(const std::vector<float>& interleaved, double sampleRate, quint32 channels);
    // Stops the newest stream and signals its configuration change.
    void changeConfiguration(bool stopGraph = true);

    int graphsMade() const;
    std::shared_ptr<FakeAudioInput> newestGraph() const;
    int openAttempts() const;

private:
    friend class FakeAudioInput;
    FakeAudioSystem() = default;

    mutable std::mutex m_mutex;
    AudioFormat m_format { 16000, 1, AudioFormat::SampleFormat::int16, true };
    int m_refuseOpens = 0;
    QString m_refuseReason;
    int m_failStarts = 0;
    QString m_failReason;
    std::vector<std::weak_ptr<FakeAudioInput>> m_graphs;
    int m_openAttempts = 0;
};

class FakeAudioInput final : public AudioInput
{
    Q_OBJECT
public:
    FakeAudioInput(std::shared_ptr<FakeAudioSystem> system, AudioFormat format);

    AudioFormat inputFormat() override;
    tl::expected<void, QString> open(
        const AudioFormat& format, quint32 bufferFrames, Callback callback) override;
    tl::expected<void, QString> start() override;
    void stop() override;
    void close() override;
    bool isRunning() const override;
    void shortenBuffers() override;

    bool deliver(const AudioBufferView& buffer);
    void changeConfiguration(bool stopGraph);
    bool isOpen() const;
    int starts() const;
    // Whether shortenBuffers() was asked while the stream ran.
    bool shortened() const;

private:
    std::shared_ptr<FakeAudioSystem> m_system;
    AudioFormat m_format;
    // Held while the callback runs, so close() waits for it as a real stream does.
    mutable std::recursive_mutex m_mutex;
    Callback m_callback;
    bool m_running = false;
    int m_starts = 0;
    bool m_shortened = false;
};

} // namespace lumavert
