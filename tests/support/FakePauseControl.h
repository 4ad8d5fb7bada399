#pragma once

#include "app/shell/PauseControl.h"

#include <optional>

namespace lumavert {

// A pause that only remembers what it was asked; tests end a timed pause with `expire`.
class FakePauseControl : public PauseControl
{
public:
    using PauseControl::PauseControl;

    bool isPaused() const override { return m_duration.has_value(); }
    QString label() const override
    {
        if (!m_duration)
            return {};
        switch (*m_duration) {
        case Duration::oneHour:
            return QStringLiteral("Paused until 14:30");
        case Duration::untilTomorrow:
            return QStringLiteral("Paused until tomorrow");
        case Duration::indefinitely:
            return QStringLiteral("Paused");
        }
        return {};
    }
    void pause(Duration duration) override
    {
        m_duration = duration;
        ++pauses;
        emit changed();
    }
    void resume() override
    {
        m_duration.reset();
        emit changed();
    }
    void expire() { resume(); }

    std::optional<Duration> duration() const { return m_duration; }
    int pauses = 0;

private:
    std::optional<Duration> m_duration;
};

} // namespace lumavert
