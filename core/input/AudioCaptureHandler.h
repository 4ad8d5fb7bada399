#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumavert {

// A callback the capture threads call while another thread may replace it. Each assignment
// publishes a new immutable handler through an atomic pointer; a replaced handler is retired,
// and freed only once no call is under way, so a call never runs freed code or state. A call
// takes no lock and allocates nothing.
template<typename Signature> class AudioCaptureHandler;

template<typename Result, typename... Args> class AudioCaptureHandler<Result(Args...)>
{
public:
    using Function = std::function<Result(Args...)>;

    AudioCaptureHandler() = default;
    ~AudioCaptureHandler()
    {
        delete m_current.load();
        for (const Function* retired : m_retired)
            delete retired;
    }
    AudioCaptureHandler(const AudioCaptureHandler&) = delete;
    AudioCaptureHandler& operator=(const AudioCaptureHandler&) = delete;

    AudioCaptureHandler& operator=(Function function)
    {
        const Function* next = function ? new Function(std::move(function)) : nullptr;
        std::lock_guard lock(m_retiredMutex);
        if (const Function* previous = m_current.exchange(next))
            m_retired.push_back(previous);
        // A call that loaded a retired handler counted itself in first.
        if (m_calls.load() == 0) {
            for (const Function* retired : m_retired)
                delete retired;
            m_retired.clear();
        }
        return *this;
    }
    AudioCaptureHandler& operator=(std::nullptr_t) { return *this = Function {}; }

    explicit operator bool() const { return m_current.load() != nullptr; }

    // Calls the handler set at the moment of the call; an unset handler does nothing.
    Result operator()(Args... args) const
    {
        m_calls.fetch_add(1);
        struct Leave
        {
            std::atomic<int>& calls;
            ~Leave() { calls.fetch_sub(1); }
        } leave { m_calls };
        const Function* current = m_current.load();
        if (!current) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result {};
        }
        return (*current)(std::forward<Args>(args)...);
    }

private:
    std::atomic<const Function*> m_current { nullptr };
    mutable std::atomic<int> m_calls { 0 };
    std::mutex m_retiredMutex;
    std::vector<const Function*> m_retired;
};

} // namespace lumavert
