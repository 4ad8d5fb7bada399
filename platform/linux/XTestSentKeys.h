#pragma once

#include <chrono>
#include <deque>
#include <mutex>

namespace lumavert {

// The key presses this process sent through XTest, so that the key watcher can tell them from
// presses other programs send through the same XTEST device (keyboard sharing, VNC, on-screen
// keyboards). A press is recorded before it is sent and matched at most once. The modifiers sent
// through the portal's remote desktop are recorded by keysym (never a key code's number): the
// portal's shortcuts fire for them as for the user's own.
class XTestSentKeys
{
public:
    using Clock = std::chrono::steady_clock;

    // A press not seen within this time is dropped: the server lost it or refused it.
    static constexpr std::chrono::milliseconds keepFor { 2000 };

    static XTestSentKeys& shared();

    void record(int keycode, Clock::time_point at = Clock::now());
    // Whether a recorded press of this key is still waiting; the press counts only once.
    bool take(int keycode, Clock::time_point at = Clock::now());

private:
    struct Sent
    {
        int keycode = 0;
        Clock::time_point at;
    };
    void dropOld(Clock::time_point now);

    std::mutex m_mutex;
    std::deque<Sent> m_sent;
};

} // namespace lumavert
