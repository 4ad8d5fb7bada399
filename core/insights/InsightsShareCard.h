#pragma once

#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsReport.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// One shareable picture of a period's insights, as texts; the share sheet draws it.
struct InsightsShareCard
{
    // Also the order of the deck.
    enum class Kind { summary, timeSaved, apps, speed, languages, streak };
    static constexpr Kind allKinds[] = { Kind::summary, Kind::timeSaved, Kind::apps, Kind::speed,
        Kind::languages, Kind::streak };

    struct Row
    {
        QString label;
        QString value;
        // 0 to 1, for a bar under the row.
        std::optional<double> fraction;
        bool operator==(const Row&) const = default;
    };

    Kind kind = Kind::summary;
    QString headline;
    // Empty when the report has no start.
    QString period;
    std::optional<QString> hero;
    std::optional<QString> heroLabel;
    std::vector<Row> rows;
    // Ends with ".png".
    QString fileName;
    QString shareText;

    bool operator==(const InsightsShareCard&) const = default;

    // "summary", "timeSaved", "apps", "speed", "languages", "streak"; the identity in lists.
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);

    // At most one card of each kind, in kind order; none when fewer than 100 words were
    // dictated and less than ten minutes given back.
    static std::vector<InsightsShareCard> cards(
        const InsightsReport& report, const QDateTime& now, const InsightsCalendar& calendar);
    // "Mar 28 – Apr 3", "Mar 3 – 9", "Since March 2026"; empty without a start.
    static QString periodLabel(
        const InsightsReport& report, const QDateTime& now, const InsightsCalendar& calendar);
    // The en_US locale, the Gregorian calendar and the calendar's time zone. Patterns are Qt's,
    // and "EEEEE" gives the narrow weekday name ("M").
    static QString formatDate(
        const QDateTime& moment, const QString& pattern, const InsightsCalendar& calendar);
    // The fraction in whole percent, halves away from zero: "42%".
    static QString percent(double fraction);
};

} // namespace lumavert
