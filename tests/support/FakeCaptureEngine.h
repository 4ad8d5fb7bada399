#pragma once

#include "core/input/AudioCapturing.h"

#include <QFile>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace lumavert::test {

// A capture engine that records what it was asked and answers its stop with a scripted result.
// With `holdStop`, stop() waits until releaseStop() so a test can act while the engine drains.
class FakeCaptureEngine final : public AudioCapturing
{
public:
    std::optional<CaptureStartError> startError;
    AudioCaptureResult stopResult;
    bool holdStop = false;

    int startCalls = 0;
    int stopCalls = 0;
    QString startedPath;
    PcmSink sink;

    tl::expected<void, CaptureStartError> start(const QString& path, PcmSink pcmSink) override
    {
        ++startCalls;
        startedPath = path;
        if (startError)
            return tl::make_unexpected(*startError);
        sink = std::move(pcmSink);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(64, '\0'));
        return {};
    }

    QCoro::Task<AudioCaptureResult> stop() override
    {
        ++stopCalls;
        const AudioCaptureResult result = stopResult;
        if (holdStop) {
            m_held = std::make_shared<Gate>();
            Wait wait { m_held };
            co_await wait;
        }
        co_return result;
    }

    bool hasHeldStop() const { return m_held && !m_held->released; }
    void releaseStop()
    {
        if (auto held = std::exchange(m_held, nullptr)) {
            held->released = true;
            if (held->handle)
                std::exchange(held->handle, {}).resume();
        }
    }

    // What the real engine reports from its threads.
    void level(float value)
    {
        if (onLevel)
            onLevel(value);
    }
    void pcm(const QByteArray& chunk)
    {
        if (sink)
            sink(chunk);
    }

private:
    struct Gate
    {
        std::coroutine_handle<> handle;
        bool released = false;
    };
    struct Wait
    {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->released; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { gate->handle = handle; }
        void await_resume() const noexcept { }
    };
    std::shared_ptr<Gate> m_held;
};

} // namespace lumavert::test
