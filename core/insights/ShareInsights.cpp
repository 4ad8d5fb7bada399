#include "core/insights/ShareInsights.h"

#include "core/insights/Celebration.h"
#include "core/insights/DashboardStats.h"
#include "core/insights/InsightsShareCard.h"
#include "core/insights/ProductLink.h"
#include "core/insights/StatFormat.h"

#include <algorithm>

namespace lumavert {
namespace {

QString dateText(const QDateTime& moment, const char* pattern, const InsightsCalendar& calendar)
{
    return InsightsShareCard::formatDate(moment, QLatin1String(pattern), calendar);
}

QString rangeText(const QDateTime& start, const QDateTime& end, const InsightsCalendar& calendar)
{
    const bool sameMonth = dateText(start, "MMM", calendar) == dateText(end, "MMM", calendar);
    return dateText(start, "MMM d", calendar) + QStringLiteral(" \u2013 ")
        + dateText(end, sameMonth ? "d" : "MMM d", calendar);
}

// The start of the day `days` after the day of `moment`; `moment` itself when none.
QDateTime addDays(const QDateTime& moment, int days, const InsightsCalendar& calendar)
{
    const QDateTime moved = calendar.addDays(moment, days);
    return moved.isValid() ? moved : moment;
}

ShareInsights::Bars bars(const QDateTime& first, const QDateTime& today,
    const DashboardStats& stats, const InsightsCalendar& calendar, bool markToday)
{
    ShareInsights::Bars out;
    for (int k = 0; k < 7; ++k) {
        const QDateTime day = addDays(first, k, calendar);
        out.push_back(
            { dateText(day, "EEEEE", calendar), stats.words(day), markToday && day == today });
    }
    return out;
}

ShareInsights::Heatmap heatmap(
    const QDateTime& today, const DashboardStats& stats, const InsightsCalendar& calendar)
{
    const int offset = (calendar.weekday(today) - calendar.firstWeekday + 7) % 7;
    const QDateTime thisWeek = addDays(today, -offset, calendar);
    ShareInsights::Heatmap rows;
    for (int r = 0; r < ShareInsights::heatmapWeeks; ++r) {
        const QDateTime rowStart
            = addDays(thisWeek, -7 * (ShareInsights::heatmapWeeks - 1 - r), calendar);
        std::vector<std::optional<int>> cells;
        for (int p = 0; p < 7; ++p) {
            const QDateTime day = calendar.addDays(rowStart, p);
            if (!day.isValid() || day > today)
                cells.emplace_back(std::nullopt);
            else
                cells.emplace_back(DashboardStats::level(stats.words(day)));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

QString rawValue(ShareRange range)
{
    switch (range) {
    case ShareRange::last7Days:
        return QStringLiteral("last7Days");
    case ShareRange::lastWeek:
        return QStringLiteral("lastWeek");
    case ShareRange::allTime:
        break;
    }
    return QStringLiteral("allTime");
}

QString title(ShareRange range)
{
    switch (range) {
    case ShareRange::last7Days:
        return QStringLiteral("Last 7 days");
    case ShareRange::lastWeek:
        return QStringLiteral("Last week");
    case ShareRange::allTime:
        break;
    }
    return QStringLiteral("All time");
}

std::optional<ShareRange> shareRange(const QString& raw)
{
    for (const ShareRange range : allShareRanges) {
        if (rawValue(range) == raw)
            return range;
    }
    return std::nullopt;
}

ShareInsights ShareInsights::build(const std::vector<ActivitySample>& samples, ShareRange range,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    const DashboardStats stats = DashboardStats::make(samples, now, calendar);
    const QDateTime today = calendar.startOfDay(now).isValid() ? calendar.startOfDay(now) : now;
    const auto recap = WeeklyRecap::make(samples, now, calendar);

    ShareInsights out;
    out.range = range;
    qint64 rows = 0;
    qint64 words = 0;
    double saved = 0;
    QString phrase;
    switch (range) {
    case ShareRange::last7Days: {
        const QDateTime windowStart = addDays(today, -6, calendar);
        InsightsCalendar::Reckoner reckoner(calendar);
        const QDate firstDay = calendar.day(windowStart);
        rows = std::count_if(samples.begin(), samples.end(),
            [&](const ActivitySample& s) { return reckoner.day(s.startedAt) >= firstDay; });
        words = stats.wordsThisWeek;
        saved = stats.timeSavedThisWeekSeconds;
        out.headline = stats.currentStreak < 3
            ? QStringLiteral("My last 7 days with Lumavert")
            : QString::number(stats.currentStreak) + QStringLiteral(" days in a row");
        out.period = rangeText(windowStart, today, calendar);
        out.chart = bars(windowStart, today, stats, calendar, true);
        out.chartCaption = QStringLiteral("Words per day");
        out.fileName = QStringLiteral("Lumavert last 7 days ")
            + dateText(now, "yyyy-MM-dd", calendar) + QStringLiteral(".png");
        phrase = QStringLiteral("in the last 7 days");
        break;
    }
    case ShareRange::lastWeek: {
        const auto interval = WeeklyRecap::lastWeek(now, calendar);
        const QDateTime weekStart
            = interval ? calendar.startOfDay(interval->start) : addDays(today, -7, calendar);
        if (interval)
            rows = std::count_if(samples.begin(), samples.end(),
                [&](const ActivitySample& s) { return interval->contains(s.startedAt); });
        words = recap ? recap->words : 0;
        saved = recap ? recap->savedSeconds : 0;
        out.headline = recap && recap->isBestWeek ? QStringLiteral("My best week yet")
                                                  : QStringLiteral("My week with Lumavert");
        out.period = rangeText(weekStart, addDays(weekStart, 6, calendar), calendar);
        out.chart = bars(weekStart, today, stats, calendar, false);
        out.chartCaption = QStringLiteral("Words per day");
        out.fileName = QStringLiteral("Lumavert week of ")
            + dateText(weekStart, "yyyy-MM-dd", calendar) + QStringLiteral(".png");
        phrase = QStringLiteral("last week");
        break;
    }
    case ShareRange::allTime: {
        rows = qint64(samples.size());
        words = stats.totalWords;
        saved = stats.timeSavedSeconds;
        out.headline = QStringLiteral("My Lumavert so far");
        for (const qint64 milestone : Milestones::words) {
            if (words >= milestone)
                out.headline = StatFormat::number(milestone) + QStringLiteral(" words dictated");
        }
        std::optional<QDateTime> earliest;
        for (const ActivitySample& sample : samples) {
            if (sample.startedAt.isValid() && (!earliest || sample.startedAt < *earliest))
                earliest = sample.startedAt;
        }
        if (earliest)
            out.period = QStringLiteral("Since ") + dateText(*earliest, "MMMM yyyy", calendar);
        out.chart = heatmap(today, stats, calendar);
        out.chartCaption
            = QStringLiteral("Last ") + QString::number(heatmapWeeks) + QStringLiteral(" weeks");
        out.fileName = QStringLiteral("Lumavert all time ") + dateText(now, "yyyy-MM-dd", calendar)
            + QStringLiteral(".png");
        phrase = QStringLiteral("so far");
        break;
    }
    }

    const std::optional<QString> savedText
        = saved >= 60 ? StatFormat::duration(saved) : std::nullopt;
    if (savedText) {
        out.heroLabel = QStringLiteral("Time saved");
        out.hero = *savedText;
        out.line = StatFormat::words(words) + QStringLiteral(" I didn't have to type");
    } else {
        out.heroLabel = QStringLiteral("Words dictated");
        out.hero = words < 1 ? QStringLiteral("\u2014") : StatFormat::number(words);
        if (rows > 0)
            out.line = QStringLiteral("in ") + StatFormat::number(rows)
                + (rows == 1 ? QStringLiteral(" dictation") : QStringLiteral(" dictations"));
    }

    if (stats.averageWPM >= 1) {
        Tile speed { QString::number(stats.averageWPM) + QStringLiteral(" wpm"),
            QStringLiteral("recent speed"), std::nullopt, std::nullopt };
        const double ratio = stats.averageWPM / DashboardStats::typingWordsPerMinute;
        if (ratio >= 1.5) {
            speed.accent = StatFormat::multiplier(ratio) + QStringLiteral(" faster");
            speed.note = QStringLiteral("vs. 40 wpm typing");
        }
        out.tiles.push_back(std::move(speed));
    }
    if (range == ShareRange::last7Days && stats.currentStreak == 2)
        out.tiles.push_back({ QStringLiteral("2 days"), QStringLiteral("in a row"), {}, {} });
    if (range == ShareRange::lastWeek && recap && recap->days > 1)
        out.tiles.push_back({ QString::number(recap->days) + QStringLiteral(" of 7 days"),
            QStringLiteral("dictating"), {}, {} });
    if (range == ShareRange::allTime) {
        if (stats.longestStreak > 1)
            out.tiles.push_back({ QString::number(stats.longestStreak) + QStringLiteral(" days"),
                QStringLiteral("longest streak"), {}, {} });
        if (stats.activeDays() > 1)
            out.tiles.push_back({ StatFormat::number(stats.activeDays()) + QStringLiteral(" days"),
                QStringLiteral("dictating"), {}, {} });
    }

    out.words = words;
    out.savedSeconds = saved;
    out.canShare = words >= minimumWords;
    out.shareText = savedText
        ? QStringLiteral("Saved ") + *savedText + QLatin1Char(' ') + phrase
            + QStringLiteral(" talking instead of typing") + ProductLink::suffix()
        : QStringLiteral("Dictated ") + StatFormat::words(words) + QLatin1Char(' ') + phrase
            + QStringLiteral(" instead of typing") + ProductLink::suffix();
    return out;
}

} // namespace lumavert
