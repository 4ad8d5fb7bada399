#include "app/shell/LumavertPauseControl.h"

#include "app/dictation/LumavertPause.h"
#include "platform/Clock.h"

namespace lumavert {

LumavertPauseControl::LumavertPauseControl(LumavertPause& pause, Clock& clock, QObject* parent)
    : PauseControl(parent)
    , m_pause(&pause)
    , m_clock(clock)
{
    connect(&pause, &LumavertPause::pausedUntilChanged, this, &PauseControl::changed);
}

bool LumavertPauseControl::isPaused() const
{
    return m_pause && m_pause->isPaused();
}

QString LumavertPauseControl::label() const
{
    return m_pause ? m_pause->label() : QString();
}

void LumavertPauseControl::pause(Duration duration)
{
    if (!m_pause)
        return;
    const auto chosen = LumavertPause::allDurations[int(duration)];
    m_pause->pause(chosen, m_clock.now());
}

void LumavertPauseControl::resume()
{
    if (!m_pause)
        return;
    m_pause->setPausedUntil(std::nullopt);
    m_pause->persist();
}

} // namespace lumavert
