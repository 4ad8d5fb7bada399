#include "platform/linux/XTestSentKeys.h"

#include <algorithm>

namespace lumavert {

XTestSentKeys& XTestSentKeys::shared()
{
    static XTestSentKeys keys;
    return keys;
}

void XTestSentKeys::record(int keycode, Clock::time_point at)
{
    std::lock_guard lock(m_mutex);
    dropOld(at);
    m_sent.push_back({ keycode, at });
}

bool XTestSentKeys::take(int keycode, Clock::time_point at)
{
    std::lock_guard lock(m_mutex);
    dropOld(at);
    const auto it = std::find_if(
        m_sent.begin(), m_sent.end(), [&](const Sent& sent) { return sent.keycode == keycode; });
    if (it == m_sent.end())
        return false;
    m_sent.erase(it);
    return true;
}

void XTestSentKeys::dropOld(Clock::time_point now)
{
    while (!m_sent.empty() && now - m_sent.front().at > keepFor)
        m_sent.pop_front();
}

} // namespace lumavert
