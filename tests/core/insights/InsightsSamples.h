#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <vector>

namespace lumavert::test {

// A calendar an hour ahead of UTC, so that day boundaries differ from UTC's.
inline InsightsCalendar berlin()
{
    return InsightsCalendar { QTimeZone("Europe/Berlin") };
}

// Thursday 17 December 2026, 15:00 in Berlin.
inline QDateTime thursday()
{
    return QDateTime(QDate(2026, 12, 17), QTime(15, 0), QTimeZone("Europe/Berlin")).toUTC();
}

inline ActivitySample sampleAt(const QDate& day, QTime time, qint64 words, double seconds = 10)
{
    return { QDateTime(day, time, QTimeZone("Europe/Berlin")).toUTC(), words, seconds };
}

// One dictation of `words` words on each of `days` days ending on `lastDay`.
inline std::vector<ActivitySample> dailyRun(const QDate& lastDay, int days, qint64 words)
{
    std::vector<ActivitySample> samples;
    for (int i = 0; i < days; ++i)
        samples.push_back(sampleAt(lastDay.addDays(-i), QTime(10, 0), words));
    return samples;
}

} // namespace lumavert::test
