#include "core/input/UserActivity.h"

namespace lumavert {

bool UserActivity::actedSince(const Count& then) const
{
    const Count current = now();
    if (!then.keys || !then.clicks || !current.keys || !current.clicks)
        return true;
    if (*current.keys < *then.keys || *current.clicks < *then.clicks
        || current.keptKeys < then.keptKeys || current.keptClicks < then.keptClicks)
        return true;
    if (*current.keys - *then.keys > current.keptKeys - then.keptKeys)
        return true;
    return *current.clicks - *then.clicks > current.keptClicks - then.keptClicks;
}

KeyEventsActivity::KeyEventsActivity(std::shared_ptr<KeyEvents> input)
    : m_input(std::move(input))
{
}

UserActivity::Count KeyEventsActivity::now() const
{
    if (!m_input)
        return {};
    return { m_input->keyPresses(), m_input->leftButtonPresses() };
}

} // namespace lumavert
