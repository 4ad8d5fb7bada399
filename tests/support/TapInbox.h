#pragma once

#include "platform/KeyEvents.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace lumavert {

inline void PrintTo(const KeyEvents::Event& event, std::ostream* out)
{
    *out << "{type " << int(event.type) << ", key " << int(event.key) << ", modifiers "
         << event.modifiers << (event.isRepeat ? ", repeat}" : "}");
}

namespace test {

// Collects what a key tap's thread hands over.
template<typename T> class TapInbox
{
public:
    void push(const T& value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(value);
        }
        m_arrived.notify_all();
    }
    // Waits, at most five seconds, until `done` holds; returns everything that came.
    std::vector<T> waitUntil(const std::function<bool(const std::vector<T>&)>& done)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return done(m_items); });
        return m_items;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }
    size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    std::vector<T> waitFor(size_t count)
    {
        return waitUntil([count](const std::vector<T>& items) { return items.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<T> m_items;
};

} // namespace test
} // namespace lumavert
