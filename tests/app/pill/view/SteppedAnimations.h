#pragma once

#include <QAnimationDriver>

#include <algorithm>

namespace lumavert {

// Drives Qt's animations (QML animations and behaviours included) on a clock the test moves, so
// a transition can be looked at at any moment without waiting. Installed for its lifetime.
class SteppedAnimations : public QAnimationDriver
{
public:
    static constexpr int frame = 16;

    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    // Qt reads the time since the driver last started.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

    // Moves the clock on by `ms`, one frame at a time, as a display would.
    void step(int ms)
    {
        while (ms > 0) {
            const int by = std::min(ms, frame);
            m_elapsed += by;
            ms -= by;
            advance();
        }
    }

protected:
    void start() override
    {
        m_startedAt = m_elapsed;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
};

} // namespace lumavert
