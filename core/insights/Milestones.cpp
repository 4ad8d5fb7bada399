#include "core/insights/Milestones.h"

#include "core/insights/ShareInsights.h"

namespace lumavert::Milestones {
namespace {

QString wordsKey(qint64 threshold)
{
    return QStringLiteral("words-") + QString::number(threshold);
}

QString streakKey(int threshold)
{
    return QStringLiteral("streak-") + QString::number(threshold);
}

QString daysKey(int threshold)
{
    return QStringLiteral("days-") + QString::number(threshold);
}

QString recapKey(const QDate& weekStart)
{
    return QStringLiteral("recap-") + weekStart.toString(Qt::ISODate);
}

// Last week's recap, when the user dictated in it.
std::optional<WeeklyRecap> lastWeek(const std::vector<ActivitySample>& samples,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    const ShareInsights week = ShareInsights::make(ShareRange::lastWeek, samples, now, calendar);
    if (!week.canShare())
        return std::nullopt;
    return WeeklyRecap { calendar.day(week.from), week.words, week.dictations, week.activeDays };
}

struct Reached
{
    qint64 words = 0;
    double spokenSeconds = 0;
    int streak = 0;
    int activeDays = 0;
    std::optional<WeeklyRecap> recap;
};

Reached reached(const std::vector<ActivitySample>& samples, const QDateTime& now,
    const InsightsCalendar& calendar)
{
    Reached result;
    for (const ActivitySample& sample : samples) {
        if (sample.at > now)
            continue;
        result.words += sample.words;
        result.spokenSeconds += sample.seconds;
    }
    result.streak = calendar.streak(samples, now);
    result.activeDays = int(calendar.activeDays(samples, now).size());
    result.recap = lastWeek(samples, now, calendar);
    return result;
}

// The highest threshold reached whose key is not yet shown, with every reached key up to it.
template<typename T, size_t N, typename KeyOf>
std::optional<std::pair<T, QSet<QString>>> highestNew(
    const T (&thresholds)[N], T value, const QSet<QString>& shown, KeyOf keyOf)
{
    std::optional<T> best;
    QSet<QString> keys;
    for (T threshold : thresholds) {
        if (value < threshold)
            break;
        keys.insert(keyOf(threshold));
        if (!shown.contains(keyOf(threshold)))
            best = threshold;
    }
    if (!best)
        return std::nullopt;
    return std::pair { *best, keys };
}

} // namespace

std::optional<Next> next(const std::vector<ActivitySample>& samples,
    const CelebrationHistory& history, const QDateTime& now, const InsightsCalendar& calendar)
{
    const Reached value = reached(samples, now, calendar);
    const QSet<QString>& shown = history.shown;
    if (auto words = highestNew(wordThresholds, value.words, shown, wordsKey))
        return Next { { Celebration::Words { words->first,
                          ShareInsights::timeSaved(value.words, value.spokenSeconds) } },
            shown | words->second };
    if (auto streak = highestNew(streakThresholds, value.streak, shown, streakKey))
        return Next { { Celebration::Streak { streak->first } }, shown | streak->second };
    if (auto days = highestNew(activeDayThresholds, value.activeDays, shown, daysKey))
        return Next { { Celebration::ActiveDays { days->first } }, shown | days->second };
    if (value.recap && !shown.contains(recapKey(value.recap->weekStart)))
        return Next { { Celebration::Recap { *value.recap } },
            shown | QSet<QString> { recapKey(value.recap->weekStart) } };
    return std::nullopt;
}

QSet<QString> keys(const std::vector<ActivitySample>& samples, const QDateTime& now,
    const InsightsCalendar& calendar)
{
    const Reached value = reached(samples, now, calendar);
    QSet<QString> all;
    for (qint64 threshold : wordThresholds) {
        if (value.words >= threshold)
            all.insert(wordsKey(threshold));
    }
    for (int threshold : streakThresholds) {
        if (value.streak >= threshold)
            all.insert(streakKey(threshold));
    }
    for (int threshold : activeDayThresholds) {
        if (value.activeDays >= threshold)
            all.insert(daysKey(threshold));
    }
    if (value.recap)
        all.insert(recapKey(value.recap->weekStart));
    return all;
}

QString dayKey(const QDateTime& now, const InsightsCalendar& calendar)
{
    return calendar.day(now).toString(Qt::ISODate);
}

} // namespace lumavert::Milestones
