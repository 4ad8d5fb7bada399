#pragma once

#include "platform/AudioInput.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace lumavert {

class FakeAudioInput;

// A scripted audio system: it makes the graphs a capture engine asks for, and a test feeds the
// running graph's tap, refuses taps or starts, changes the input format and announces
// configuration changes.
class FakeAudioSystem : public std::enable_shared_from_this<FakeAudioSystem>
{
public:
    static std::shared_ptr<FakeAudioSystem> create();

    AudioInputFactory factory();

    // The format of graphs made from now on.
    void setInputFormat(const AudioFormat& format);
    AudioFormat inputFormat() const;
    // The next `count` tap installations are refused with `reason`.
    void refuseTaps(int count, const QString& reason = QStringLiteral("device busy"));
    // The next `count` starts fail with `reason`.
    void failStarts(int count, const QString& reason = QStringLiteral("start failed"));

    // Feeds the newest graph's tap, as its audio thread would. False when no tap is running.
    bool deliver(const AudioBufferView& buffer);
    bool deliverInt16(
        const std::vector<qint16>& interleaved, double sampleRate = 16000, quint32 channels = 1);
    bool deliverFloat(const std::vector<float>& interleaved, double sampleRate, quint32 channels);
    // Stops the newest graph and calls its configuration-change handler.
    void changeConfiguration(bool stopGraph = true);

    int graphsMade() const;
    std::shared_ptr<FakeAudioInput> newestGraph() const;
    int tapAttempts() const;

private:
    friend class FakeAudioInput;
    FakeAudioSystem() = default;

    mutable std::mutex m_mutex;
    AudioFormat m_format { 16000, 1, AudioFormat::CommonFormat::pcmInt16, true };
    int m_refuseTaps = 0;
    QString m_refuseReason;
    int m_failStarts = 0;
    QString m_failReason;
    std::vector<std::weak_ptr<FakeAudioInput>> m_graphs;
    int m_tapAttempts = 0;
};

class FakeAudioInput final : public AudioInput
{
public:
    FakeAudioInput(std::shared_ptr<FakeAudioSystem> system, AudioFormat format);

    AudioFormat inputFormat() override;
    tl::expected<void, QString> installTap(
        quint32 bufferFrames, const AudioFormat& format, TapBlock block) override;
    void removeTap() override;
    void prepare() override;
    tl::expected<void, QString> start() override;
    void stop() override;
    bool isRunning() const override;
    void setConfigurationChangeHandler(std::function<void()> handler) override;

    bool deliver(const AudioBufferView& buffer);
    void changeConfiguration(bool stopGraph);
    bool isPrepared() const;
    bool hasTap() const;
    int starts() const;

private:
    std::shared_ptr<FakeAudioSystem> m_system;
    AudioFormat m_format;
    // Held while the tap runs, so removeTap() waits for a running tap as a real graph does.
    mutable std::recursive_mutex m_mutex;
    TapBlock m_tap;
    std::function<void()> m_handler;
    bool m_prepared = false;
    bool m_running = false;
    int m_starts = 0;
};

} // namespace lumavert
