#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/ShareInsights.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// One finished calendar week's report.
struct WeeklyReport
{
    // "report-2026-12-14": the Monday the week starts on.
    QString key;
    QDateTime start;
    QDateTime end;
    ShareInsights report;
    QString tip;

    bool operator==(const WeeklyReport&) const = default;

    // Three days after the week's end the news is stale.
    static constexpr qint64 announceWindowSeconds = 259'200;

    // A report not yet announced, whose week is over, and not stale.
    bool shouldAnnounce(const QDateTime& now, const std::optional<QString>& announcedKey) const;

    // The report of the last finished week, when anything was dictated in it.
    static std::optional<WeeklyReport> lastWeek(const std::vector<ActivitySample>& samples,
        const QDateTime& now, const InsightsCalendar& calendar);
    static QString keyFor(const QDate& weekStart);
    // The report's page; every value in it is escaped.
    QString html() const;
};

} // namespace lumavert
