#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace lumavert {

// Shared cancellation flag handed down to long tasks. Copies share one state.
// Callbacks run on the thread that cancels; after removeCallback() returns, the callback is
// neither running nor going to run, so it may capture objects that die right after.
class CancelToken
{
public:
    CancelToken()
        : d(std::make_shared<State>())
    {
    }

    void cancel() const
    {
        std::lock_guard callbackLock(d->callbackMutex);
        if (d->cancelled.exchange(true))
            return;
        std::map<int, std::function<void()>> callbacks;
        {
            std::lock_guard lock(d->mutex);
            callbacks.swap(d->callbacks);
        }
        for (auto& [id, callback] : callbacks)
            callback();
    }

    bool isCancelled() const { return d->cancelled.load(); }

    // Runs `callback` once when cancelled (at once when already cancelled). Returns an id for
    // removeCallback().
    int onCancel(std::function<void()> callback) const
    {
        std::lock_guard callbackLock(d->callbackMutex);
        if (d->cancelled.load()) {
            callback();
            return 0;
        }
        std::lock_guard lock(d->mutex);
        const int id = ++d->nextId;
        d->callbacks.emplace(id, std::move(callback));
        return id;
    }

    void removeCallback(int id) const
    {
        std::lock_guard callbackLock(d->callbackMutex);
        std::lock_guard lock(d->mutex);
        d->callbacks.erase(id);
    }

    bool operator==(const CancelToken& other) const { return d == other.d; }

private:
    struct State
    {
        std::atomic<bool> cancelled { false };
        std::recursive_mutex callbackMutex;
        std::mutex mutex;
        std::map<int, std::function<void()>> callbacks;
        int nextId = 0;
    };
    std::shared_ptr<State> d;
};

} // namespace lumavert
