#pragma once

#include "core/foundation/HotkeyKey.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsInput.h"
#include "core/insights/InsightsReport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// The week that ends at a Friday 15:00 boundary, with a tip for something not used that week.
struct WeeklyReport
{
    // "report-2026-03-06": the day key of `end`.
    QString key;
    QDateTime start;
    QDateTime end;
    InsightsReport report;
    std::optional<QString> tip;
    // The calendar the week was cut in; the page's dates are written in its time zone.
    InsightsCalendar calendar;

    bool operator==(const WeeklyReport&) const = default;

    // Numbered from Sunday = 1: Friday.
    static constexpr int readyWeekday = 6;
    static constexpr int readyHour = 15;
    static constexpr qint64 announceWindowSeconds = 259'200;
    static constexpr double worthShowingSeconds = 300;
    // The four tips in order; the first names the keys that ask Lumavert.
    static QStringList tips(HotkeyKey talkKey = HotkeyKey::rightControl);

    // The latest Friday 15:00 at or before `now`; the start of today when none can be formed.
    static QDateTime boundary(const QDateTime& now, const InsightsCalendar& calendar);
    // The report of the seven days ending at `end`.
    static WeeklyReport make(const InsightsInput& input, const QDateTime& end,
        const InsightsCalendar& calendar, HotkeyKey talkKey = HotkeyKey::rightControl);
    // Five minutes given back, or any meeting or transcription.
    bool isWorthShowing() const;
    // Not announced yet, and within three days after the boundary.
    bool shouldAnnounce(const QDateTime& now, const std::optional<QString>& announcedKey) const;

    // The page, one self-contained document that loads nothing; every outside text escaped.
    QString html(const std::optional<QString>& firstName) const;
    // The same escaped pieces laid out in tables, for a rich-text view and for printing.
    QString printableHtml(const std::optional<QString>& firstName) const;
    // The first word of a full name; none when it has none.
    static std::optional<QString> firstName(const QString& fullName);
    // &, <, >, " and ' as entities.
    static QString escaped(const QString& text);
};

} // namespace lumavert
