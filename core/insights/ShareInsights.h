#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace lumavert {

enum class ShareRange { last7Days, lastWeek, allTime };

inline constexpr ShareRange allShareRanges[]
    = { ShareRange::last7Days, ShareRange::lastWeek, ShareRange::allTime };

// "last7Days", "lastWeek", "allTime".
QString rawValue(ShareRange range);
// "Last 7 days", "Last week", "All time".
QString title(ShareRange range);
std::optional<ShareRange> shareRange(const QString& raw);

// A shareable summary of the dictation over one range.
struct ShareInsights
{
    struct Tile
    {
        QString value;
        QString label;
        std::optional<QString> accent;
        std::optional<QString> note;
        bool operator==(const Tile&) const = default;
    };
    struct Bar
    {
        // The one-letter weekday.
        QString label;
        qint64 words = 0;
        bool isToday = false;
        bool operator==(const Bar&) const = default;
    };
    using Bars = std::vector<Bar>;
    // Weeks oldest first, seven levels 0 to 4 each; none for a day after today.
    using Heatmap = std::vector<std::vector<std::optional<int>>>;
    using Chart = std::variant<Bars, Heatmap>;

    ShareRange range = ShareRange::allTime;
    QString headline;
    QString period;
    QString heroLabel;
    QString hero;
    std::optional<QString> line;
    std::vector<Tile> tiles;
    Chart chart;
    QString chartCaption;
    qint64 words = 0;
    double savedSeconds = 0;
    bool canShare = false;
    QString fileName;
    QString shareText;

    bool operator==(const ShareInsights&) const = default;

    static constexpr qint64 minimumWords = 100;
    static constexpr int heatmapWeeks = 12;

    // Pure; any thread.
    static ShareInsights build(const std::vector<ActivitySample>& samples, ShareRange range,
        const QDateTime& now, const InsightsCalendar& calendar);
};

} // namespace lumavert
