#include "core/insights/WeeklyReport.h"

#include "core/insights/Celebration.h"

#include <QLocale>

namespace lumavert {
namespace {

QString number(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

QString tipFor(const ShareInsights& week)
{
    if (week.activeDays < 3)
        return QStringLiteral("Dictate a little every day: short notes and replies add up.");
    if (week.dictations > 0 && week.words / week.dictations < 15)
        return QStringLiteral("Try longer dictations: hold the talk key for a whole paragraph.");
    return QStringLiteral("Lock hands-free dictation with a double tap for long writing.");
}

} // namespace

bool WeeklyReport::shouldAnnounce(
    const QDateTime& now, const std::optional<QString>& announcedKey) const
{
    if (announcedKey && *announcedKey == key)
        return false;
    if (!end.isValid() || now < end)
        return false;
    return end.secsTo(now) < announceWindowSeconds;
}

std::optional<WeeklyReport> WeeklyReport::lastWeek(const std::vector<ActivitySample>& samples,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    const ShareInsights week = ShareInsights::make(ShareRange::lastWeek, samples, now, calendar);
    if (!week.canShare())
        return std::nullopt;
    WeeklyReport report;
    report.key = keyFor(calendar.day(week.from));
    report.start = week.from;
    report.end = week.until;
    report.report = week;
    report.tip = tipFor(week);
    return report;
}

QString WeeklyReport::keyFor(const QDate& weekStart)
{
    return QStringLiteral("report-") + weekStart.toString(Qt::ISODate);
}

QString WeeklyReport::html() const
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString from = english.toString(start.toLocalTime().date(), QStringLiteral("d MMMM"));
    const QString until
        = english.toString(end.addSecs(-1).toLocalTime().date(), QStringLiteral("d MMMM yyyy"));
    const auto row = [](const QString& label, const QString& value) {
        return QStringLiteral("<tr><td>") + label.toHtmlEscaped() + QStringLiteral("</td><td><b>")
            + value.toHtmlEscaped() + QStringLiteral("</b></td></tr>");
    };
    QString saved = Celebration::savedPhrase(report.savedSeconds);
    if (saved.isEmpty())
        saved = QStringLiteral("under a minute");
    return QStringLiteral("<h1>Your week in Lumavert</h1><p>")
        + (from + QStringLiteral(" – ") + until).toHtmlEscaped() + QStringLiteral("</p><table>")
        + row(QStringLiteral("Words dictated"), number(report.words))
        + row(QStringLiteral("Dictations"), number(report.dictations))
        + row(QStringLiteral("Days you dictated"), number(report.activeDays))
        + row(QStringLiteral("Time saved"), saved) + QStringLiteral("</table><p>")
        + tip.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace lumavert
