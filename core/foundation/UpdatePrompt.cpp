#include "core/foundation/UpdatePrompt.h"

namespace lumavert::UpdatePrompt {

bool isQuiet(const Activity& activity, const QDateTime& now)
{
    if (activity.isBusy())
        return false;
    // A landing in the future blocks too.
    if (activity.lastLanding
        && double(activity.lastLanding->msecsTo(now)) / 1000.0 < landingQuietSeconds)
        return false;
    return true;
}

bool shouldShow(Card card, const Activity& activity, const std::optional<QDateTime>& lastShown,
    const QDateTime& now, const QTimeZone& calendar)
{
    if (!isQuiet(activity, now))
        return false;
    if (card == Card::updated || !lastShown)
        return true;
    return lastShown->toTimeZone(calendar).date() != now.toTimeZone(calendar).date();
}

bool shouldShowReady(const Activity& activity, const std::optional<QDateTime>& lastShown,
    const QDateTime& now, const QTimeZone& calendar)
{
    return shouldShow(Card::ready, activity, lastShown, now, calendar);
}

bool isNewerBuild(qint64 current, const std::optional<qint64>& previous)
{
    return previous && *previous < current;
}

} // namespace lumavert::UpdatePrompt
