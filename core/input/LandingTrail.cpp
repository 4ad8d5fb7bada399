#include "core/input/LandingTrail.h"

namespace lumavert {

LandingTrail::LandingTrail(std::shared_ptr<UserActivity> activity)
    : m_activity(std::move(activity))
{
}

void LandingTrail::note(const Place& place, const QString& text)
{
    std::lock_guard lock(m_mutex);
    if (!m_activity || place.pid <= 0 || text.isEmpty()) {
        m_last.reset();
        return;
    }
    m_last = Landed { place, text, m_activity->now() };
}

std::optional<QString> LandingTrail::lastAt(const Place& place) const
{
    std::lock_guard lock(m_mutex);
    if (!m_last || m_last->place != place || m_activity->actedSince(m_last->count))
        return std::nullopt;
    return m_last->text;
}

void LandingTrail::forget()
{
    std::lock_guard lock(m_mutex);
    m_last.reset();
}

} // namespace lumavert
