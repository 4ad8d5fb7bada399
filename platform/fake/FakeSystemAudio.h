#pragma once

#include "platform/SystemAudioTap.h"

#include <mutex>
#include <optional>

namespace lumavert {

// A scripted sound server for call audio: a test refuses starts, feeds the running tap and
// moves the default output.
class FakeSystemAudio final : public SystemAudio,
                              public std::enable_shared_from_this<FakeSystemAudio>
{
    Q_OBJECT
public:
    class Tap final : public SystemAudioTap
    {
    public:
        explicit Tap(std::shared_ptr<FakeSystemAudio> audio)
            : m_audio(std::move(audio))
        {
        }
        ~Tap() override { stop(); }

        tl::expected<void, Failure> start(Handler handler) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_audio->m_mutex);
            ++m_audio->m_startAttempts;
            if (m_audio->m_refusal)
                return tl::make_unexpected(*m_audio->m_refusal);
            m_audio->m_running = this;
            m_handler = std::move(handler);
            return {};
        }
        void stop() override
        {
            std::lock_guard<std::recursive_mutex> lock(m_audio->m_mutex);
            if (m_audio->m_running == this) {
                m_audio->m_running = nullptr;
                ++m_audio->m_stops;
            }
            m_handler = {};
        }

    private:
        friend class FakeSystemAudio;
        std::shared_ptr<FakeSystemAudio> m_audio;
        Handler m_handler;
    };

    static std::shared_ptr<FakeSystemAudio> create()
    {
        return std::shared_ptr<FakeSystemAudio>(new FakeSystemAudio);
    }

    std::unique_ptr<SystemAudioTap> makeTap() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ++m_tapsMade;
        return std::make_unique<Tap>(shared_from_this());
    }
    // Every start from now on fails so, until cleared with none.
    void refuseStarts(std::optional<SystemAudioTap::Failure> failure)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_refusal = failure;
    }
    // Feeds the running tap's handler as its thread would. False when no tap runs.
    bool deliver(const AudioBufferView& buffer)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_running || !m_running->m_handler)
            return false;
        m_running->m_handler(buffer);
        return true;
    }
    // Signalled at once, on the calling thread.
    void changeDefaultOutput() { emit defaultOutputChanged(); }

    bool running() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_running != nullptr;
    }
    int tapsMade() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_tapsMade;
    }
    int startAttempts() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_startAttempts;
    }
    int stops() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_stops;
    }
    // Receivers connected to the default output's changes.
    int observers() const { return receivers(SIGNAL(defaultOutputChanged())); }

private:
    FakeSystemAudio() = default;

    // Recursive: a handler may stop its own tap.
    mutable std::recursive_mutex m_mutex;
    std::optional<SystemAudioTap::Failure> m_refusal;
    Tap* m_running = nullptr;
    int m_tapsMade = 0;
    int m_startAttempts = 0;
    int m_stops = 0;
};

} // namespace lumavert
