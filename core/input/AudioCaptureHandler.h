#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace lumavert {

// A callback the capture threads call while another thread may replace it. Each assignment
// publishes a new immutable handler through an atomic pointer; a call holds its own reference,
// so a handler replaced mid-call lives until that call returns.
template<typename Signature> class AudioCaptureHandler;

template<typename Result, typename... Args> class AudioCaptureHandler<Result(Args...)>
{
public:
    using Function = std::function<Result(Args...)>;

    AudioCaptureHandler() = default;
    AudioCaptureHandler(const AudioCaptureHandler&) = delete;
    AudioCaptureHandler& operator=(const AudioCaptureHandler&) = delete;

    AudioCaptureHandler& operator=(Function function)
    {
        std::shared_ptr<const Function> next;
        if (function)
            next = std::make_shared<const Function>(std::move(function));
        m_current.store(std::move(next), std::memory_order_release);
        return *this;
    }
    AudioCaptureHandler& operator=(std::nullptr_t) { return *this = Function {}; }

    explicit operator bool() const { return bool(m_current.load(std::memory_order_acquire)); }

    // Calls the handler set at the moment of the call; an unset handler does nothing.
    Result operator()(Args... args) const
    {
        const auto current = m_current.load(std::memory_order_acquire);
        if (!current) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result {};
        }
        return (*current)(std::forward<Args>(args)...);
    }

private:
    std::atomic<std::shared_ptr<const Function>> m_current;
};

} // namespace lumavert
