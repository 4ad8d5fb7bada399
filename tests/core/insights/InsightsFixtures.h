#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsInput.h"

#include <QDateTime>
#include <QTimeZone>

#include <vector>

namespace lumavert::test {

inline const QTimeZone& amsterdamZone()
{
    static const QTimeZone zone("Europe/Amsterdam");
    return zone;
}

// Amsterdam: day boundaries an hour or two off UTC's, and clock changes in March and October.
inline InsightsCalendar amsterdam(int firstWeekday = 2)
{
    return InsightsCalendar { amsterdamZone(), firstWeekday };
}

inline QDateTime local(const QDate& day, QTime time, const QTimeZone& zone = amsterdamZone())
{
    return QDateTime(day, time, zone).toUTC();
}

inline ActivitySample sample(const QDate& day, qint64 words,
    std::optional<double> seconds = std::nullopt, QTime time = QTime(10, 0))
{
    return { local(day, time), words, seconds };
}

inline DictationUse dictation(const QDate& day, qint64 words, QTime time = QTime(10, 0))
{
    DictationUse use;
    use.startedAt = local(day, time);
    use.words = words;
    return use;
}

} // namespace lumavert::test
