#include "core/insights/WeeklyReport.h"

#include "core/insights/Celebration.h"
#include "core/insights/InsightsShareCard.h"
#include "core/insights/StatFormat.h"

#include <cmath>

namespace lumavert {
namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

const char* plural(qint64 count, const char* one, const char* many)
{
    return count == 1 ? one : many;
}

// The page's pieces: outside texts escaped, the rest built from numbers and fixed words.
struct Pieces
{
    QString dateRange;
    QString greeting;
    std::vector<std::pair<QString, QString>> stats;
    QStringList items;
    // Escaped name and whole percent of each app shown.
    std::vector<std::pair<QString, qint64>> apps;
    QStringList meetingParts;
    std::optional<QString> tip;
};

qint64 wholePercent(double fraction)
{
    const double value = fraction * 100;
    return std::isfinite(value) && std::abs(value) < 1e15 ? std::llround(value) : 0;
}

Pieces piecesOf(const WeeklyReport& week, const std::optional<QString>& firstName)
{
    using StatFormat::number;
    const InsightsReport& r = week.report;
    const InsightsCalendar& calendar = week.calendar;
    Pieces pieces;

    const QDate startDay = calendar.day(week.start);
    const QDate endDay = calendar.day(week.end);
    const bool sameMonth = startDay.year() == endDay.year() && startDay.month() == endDay.month();
    pieces.dateRange = WeeklyReport::escaped(
        InsightsShareCard::formatDate(week.start, QStringLiteral("MMM d"), calendar)
        + QStringLiteral(" \u2013 ")
        + InsightsShareCard::formatDate(
            week.end, sameMonth ? QStringLiteral("d") : QStringLiteral("MMM d"), calendar));

    const std::optional<QString> saved = StatFormat::duration(r.saved.total());
    const std::optional<QString> name
        = firstName ? std::optional(WeeklyReport::escaped(*firstName)) : std::nullopt;
    if (saved)
        pieces.greeting
            = (name ? *name + QStringLiteral(", you got back") : QStringLiteral("You got back"))
            + QStringLiteral("<br><em>") + *saved + QStringLiteral("</em> this week.");
    else
        pieces.greeting = name ? *name + QStringLiteral(", here's your week.")
                               : QStringLiteral("Here's your week.");

    if (r.dictation)
        pieces.stats.emplace_back(number(r.dictation->words), QStringLiteral("words dictated"));
    if (r.written && r.written->items > 0)
        pieces.stats.emplace_back(number(r.written->items),
            QLatin1String(
                plural(r.written->items, "reply or email written", "replies & emails written")));
    if (r.answers)
        pieces.stats.emplace_back(number(r.answers->total),
            QLatin1String(plural(r.answers->total, "question answered", "questions answered")));
    if (r.transcribe)
        pieces.stats.emplace_back(number(r.transcribe->items), r.transcribe->readLabel());

    if (const auto& d = r.dictation) {
        QString item = QStringLiteral("You dictated ") + StatFormat::words(d->words)
            + QStringLiteral(" in ") + number(d->count) + QLatin1Char(' ')
            + QLatin1String(plural(d->count, "dictation", "dictations"));
        item += d->wpm < 1 ? QStringLiteral(".")
                           : QStringLiteral(", at ") + QString::number(d->wpm)
                + QStringLiteral(" words a minute.");
        pieces.items.append(item);
    }
    if (const auto& w = r.written) {
        QStringList parts;
        if (w->items > 0)
            parts.append(QStringLiteral("wrote ") + number(w->items) + QLatin1Char(' ')
                + QLatin1String(plural(w->items, "reply or draft", "replies and drafts"))
                + QStringLiteral(" for you (") + StatFormat::words(w->words) + QLatin1Char(')'));
        if (w->edits > 0)
            parts.append(QStringLiteral("made ") + number(w->edits) + QLatin1Char(' ')
                + QLatin1String(plural(w->edits, "edit", "edits"))
                + QStringLiteral(" to your text"));
        pieces.items.append(
            QStringLiteral("Lumavert ") + parts.join(QStringLiteral(" and ")) + QLatin1Char('.'));
    }
    if (const auto& a = r.answers) {
        std::vector<std::pair<int, QString>> kept;
        const std::pair<int, const char*> sources[] = { { a->screen, "about your screen" },
            { a->web, "from the web" }, { a->notes, "from your notes" } };
        for (const auto& [count, label] : sources) {
            if (count > 0)
                kept.emplace_back(count, QLatin1String(label));
        }
        QString suffix;
        if (kept.size() == 1) {
            suffix = QLatin1Char(' ') + kept.front().second;
        } else {
            QStringList listed;
            for (const auto& [count, label] : kept)
                listed.append(QString::number(count) + QLatin1Char(' ') + label);
            suffix = QStringLiteral(": ") + listed.join(QStringLiteral(", "));
        }
        pieces.items.append(QStringLiteral("It answered ") + number(a->total) + QLatin1Char(' ')
            + QLatin1String(plural(a->total, "question", "questions")) + suffix + QLatin1Char('.'));
    }
    if (r.transcribe) {
        if (const auto audio = StatFormat::duration(r.transcribe->audioSeconds))
            pieces.items.append(QStringLiteral("It read ") + *audio
                + QStringLiteral(" of voice messages and recordings for you."));
    }
    if (r.learned && r.learned->words > 0)
        pieces.items.append(QStringLiteral("It learned ") + number(r.learned->words)
            + QStringLiteral(" new ") + QLatin1String(plural(r.learned->words, "word", "words"))
            + QStringLiteral(" from your corrections."));

    if (const auto& m = r.meetings) {
        QString first = QString::number(m->count) + QLatin1Char(' ')
            + QLatin1String(plural(m->count, "meeting", "meetings"));
        if (const auto length = StatFormat::duration(m->seconds))
            first += QStringLiteral(", ") + *length;
        pieces.meetingParts.append(first);
        if (m->nextSteps > 0)
            pieces.meetingParts.append(QString::number(m->nextSteps) + QStringLiteral(" next ")
                + QLatin1String(plural(m->nextSteps, "step", "steps")));
        if (m->decisions > 0)
            pieces.meetingParts.append(QString::number(m->decisions) + QLatin1Char(' ')
                + QLatin1String(plural(m->decisions, "decision", "decisions")));
    }

    for (size_t i = 0; i < r.apps.size() && i < 3; ++i) {
        if (r.apps[i].bundleID)
            pieces.apps.emplace_back(
                WeeklyReport::escaped(r.apps[i].name), wholePercent(r.apps[i].fraction));
    }
    if (week.tip)
        pieces.tip = WeeklyReport::escaped(*week.tip);
    return pieces;
}

const QString footer = QStringLiteral(
    "<footer>Made on your computer by Lumavert. Nothing left this computer to make it.</footer>");

} // namespace

QStringList WeeklyReport::tips(HotkeyKey talkKey)
{
    return { QStringLiteral("Hold ") + shortName(talkKey) + QStringLiteral(" + ")
            + agentModifierName(talkKey) + QStringLiteral(" and ask about what's on your screen."),
        QStringLiteral("Turn on meeting notes before your next call."),
        QStringLiteral("Drop a voice message into Transcribe to read it instead of playing it."),
        QStringLiteral("Select text and open Writing tools to fix it in place.") };
}

QDateTime WeeklyReport::boundary(const QDateTime& now, const InsightsCalendar& calendar)
{
    const QDate today = calendar.day(now);
    for (int offset = 0; offset >= -7; --offset) {
        const QDate day = today.addDays(offset);
        if (!day.isValid() || calendar.weekday(day) != readyWeekday)
            continue;
        const QDateTime candidate = calendar.at(day, QTime(readyHour, 0));
        if (candidate.isValid() && candidate <= now)
            return candidate;
    }
    const QDateTime start = calendar.startOf(today);
    return start.isValid() ? start : now;
}

WeeklyReport WeeklyReport::make(const InsightsInput& input, const QDateTime& end,
    const InsightsCalendar& calendar, HotkeyKey talkKey)
{
    WeeklyReport week;
    week.calendar = calendar;
    week.key = QStringLiteral("report-") + CelebrationLedger::dayKey(end, calendar);
    week.end = end;
    const QDateTime start = calendar.addDays(end, -6);
    week.start = start.isValid() ? start : end;
    week.report = InsightsReport::build(input, InsightsPeriod::week, end, calendar);
    const QStringList texts = tips(talkKey);
    bool usedWritingTools = false;
    for (const WritingToolsUse& use : input.writingTools)
        usedWritingTools = usedWritingTools || (use.at >= week.start && use.at <= end);
    if (!week.report.answers)
        week.tip = texts.at(0);
    else if (!week.report.meetings)
        week.tip = texts.at(1);
    else if (!week.report.transcribe)
        week.tip = texts.at(2);
    else if (!usedWritingTools)
        week.tip = texts.at(3);
    return week;
}

bool WeeklyReport::isWorthShowing() const
{
    return report.saved.total() >= worthShowingSeconds || report.meetings || report.transcribe;
}

bool WeeklyReport::shouldAnnounce(
    const QDateTime& now, const std::optional<QString>& announcedKey) const
{
    if (announcedKey == key)
        return false;
    return now >= end && end.secsTo(now) < announceWindowSeconds;
}

QString WeeklyReport::escaped(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

std::optional<QString> WeeklyReport::firstName(const QString& fullName)
{
    const QStringList words = fullName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    return words.front();
}

QString WeeklyReport::html(const std::optional<QString>& firstName) const
{
    const Pieces p = piecesOf(*this, firstName);
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Your week with Lumavert</title>\n"
        "<style>\n"
        "body{margin:0;background:#fbfaf7;color:#1b1b21;font:15px/1.55 -apple-system,\"SF Pro "
        "Text\",system-ui,sans-serif}\n"
        "main{max-width:720px;margin:0 auto;padding:56px 56px "
        "40px;position:relative;overflow:hidden}\n"
        "main::before{content:\"\";position:absolute;right:-160px;top:-200px;width:520px;height:"
        "520px;background:radial-gradient(circle,rgba(255,77,198,.16),transparent "
        "62%);pointer-events:none}\n"
        ".kick{font-size:12px;letter-spacing:.12em;font-weight:700;color:#8a877f;text-transform:"
        "uppercase}\n"
        "h1{font:800 48px/1.04 \"SF Pro "
        "Display\",-apple-system,system-ui;letter-spacing:-.03em;margin:14px 0 "
        "30px;position:relative}\n"
        "h1 "
        "em{font-style:normal;background:linear-gradient(90deg,#F69D0F,#F22367,#FF4DC6,#0095ED);-"
        "webkit-background-clip:text;background-clip:text;color:transparent}\n"
        ".four{display:grid;grid-template-columns:repeat(");
    page += QString::number(p.stats.empty() ? 1 : qsizetype(p.stats.size()));
    page += QStringLiteral(
        ",1fr);gap:16px;margin-bottom:34px}\n"
        ".four div{border-top:2px solid #1b1b21;padding-top:10px;color:#6d6b66;font-size:13px}\n"
        ".four b{display:block;font:700 28px \"SF Pro "
        "Display\",-apple-system,system-ui;color:#1b1b21}\n"
        "h2{font-size:13px;letter-spacing:.08em;text-transform:uppercase;color:#8a877f;margin:30px "
        "0 12px}\n"
        "ul{padding-left:18px;margin:0} li{margin:6px 0}\n"
        ".app{display:grid;grid-template-columns:150px 1fr "
        "48px;gap:12px;align-items:center;margin:8px 0}\n"
        ".app "
        "i{height:8px;border-radius:99px;background:linear-gradient(90deg,#F69D0F,#F22367,#FF4DC6,#"
        "0095ED)}\n"
        ".app b{text-align:right;color:#6d6b66;font-weight:600}\n"
        ".meet{margin-top:26px;border-radius:12px;background:#f1efe9;padding:14px 18px}\n"
        ".tip{margin-top:26px;border-left:3px solid #FF4DC6;padding:4px 0 4px 14px}\n"
        "footer{margin-top:40px;color:#8a877f;font-size:12px}\n"
        "</style></head><body><main>\n"
        "<div class=\"kick\">");
    page += p.dateRange + QStringLiteral("</div>\n<h1 dir=\"auto\">") + p.greeting
        + QStringLiteral("</h1>\n");
    if (!p.stats.empty()) {
        page += QStringLiteral("<div class=\"four\">");
        for (const auto& [value, label] : p.stats)
            page += QStringLiteral("<div><b>") + value + QStringLiteral("</b>") + label
                + QStringLiteral("</div>");
        page += QStringLiteral("</div>");
    }
    page += QLatin1Char('\n');
    if (!p.items.isEmpty()) {
        page += QStringLiteral("<section><h2>What Lumavert did for you</h2><ul>");
        for (const QString& item : p.items)
            page += QStringLiteral("<li dir=\"auto\">") + item + QStringLiteral("</li>");
        page += QStringLiteral("</ul></section>");
    }
    page += QLatin1Char('\n');
    if (!p.apps.empty()) {
        page += QStringLiteral("<section><h2>Where you talked instead of typing</h2>");
        for (const auto& [name, percent] : p.apps)
            page += QStringLiteral("<div class=\"app\"><span>") + name
                + QStringLiteral("</span><i style=\"width:") + QString::number(percent)
                + QStringLiteral("%\"></i><b>") + QString::number(percent)
                + QStringLiteral("%</b></div>");
        page += QStringLiteral("</section>");
    }
    page += QLatin1Char('\n');
    if (!p.meetingParts.isEmpty()) {
        QStringList parts = p.meetingParts;
        parts.first()
            = QStringLiteral("<b>") + parts.first() + QStringLiteral("</b> turned into notes");
        page += QStringLiteral("<section class=\"meet\">") + parts.join(middleDot)
            + QStringLiteral("</section>");
    }
    page += QLatin1Char('\n');
    if (p.tip)
        page += QStringLiteral("<section class=\"tip\"><b>Try next week:</b> ") + *p.tip
            + QStringLiteral("</section>");
    page += QLatin1Char('\n') + footer + QStringLiteral("\n</main></body></html>");
    return page;
}

// Rich-text views and printing know no grid, gradient or pseudo-element: the same pieces in
// tables.
QString WeeklyReport::printableHtml(const std::optional<QString>& firstName) const
{
    const Pieces p = piecesOf(*this, firstName);
    QString page = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>Your week with Lumavert</title></head>"
        "<body>");
    page += QStringLiteral("<p style=\"font-size:9pt;font-weight:bold;color:#8a877f\">")
        + p.dateRange + QStringLiteral("</p>");
    page += QStringLiteral("<h1>") + p.greeting + QStringLiteral("</h1>");
    if (!p.stats.empty()) {
        page += QStringLiteral("<table width=\"100%\" cellspacing=\"12\"><tr>");
        for (const auto& [value, label] : p.stats)
            page += QStringLiteral("<td><span style=\"font-size:20pt;font-weight:bold\">") + value
                + QStringLiteral("</span><br><span style=\"color:#6d6b66\">") + label
                + QStringLiteral("</span></td>");
        page += QStringLiteral("</tr></table>");
    }
    if (!p.items.isEmpty()) {
        page += QStringLiteral("<h2>What Lumavert did for you</h2><ul>");
        for (const QString& item : p.items)
            page += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        page += QStringLiteral("</ul>");
    }
    if (!p.apps.empty()) {
        page += QStringLiteral("<h2>Where you talked instead of typing</h2>"
                               "<table width=\"100%\" cellspacing=\"6\">");
        for (const auto& [name, percent] : p.apps) {
            const qint64 width = std::clamp<qint64>(percent, 1, 100);
            // A text document sizes cells, not nested tables: the bar is the first cell of two.
            page += QStringLiteral("<tr><td width=\"30%\">") + name
                + QStringLiteral(
                    "</td><td><table width=\"100%\" cellspacing=\"0\"><tr><td width=\"")
                + QString::number(width)
                + QStringLiteral("%\" bgcolor=\"#FF4DC6\" height=\"8\"></td><td></td></tr></table>"
                                 "</td><td width=\"12%\" align=\"right\"><b>")
                + QString::number(percent) + QStringLiteral("%</b></td></tr>");
        }
        page += QStringLiteral("</table>");
    }
    if (!p.meetingParts.isEmpty()) {
        QStringList parts = p.meetingParts;
        parts.first()
            = QStringLiteral("<b>") + parts.first() + QStringLiteral("</b> turned into notes");
        page += QStringLiteral("<table width=\"100%\" cellpadding=\"12\"><tr><td>")
            + parts.join(middleDot) + QStringLiteral("</td></tr></table>");
    }
    if (p.tip)
        page += QStringLiteral("<p><b>Try next week:</b> ") + *p.tip + QStringLiteral("</p>");
    page += QStringLiteral("<p style=\"color:#8a877f;font-size:9pt\">Made on your computer by "
                           "Lumavert. Nothing left this computer to make it.</p></body></html>");
    return page;
}

} // namespace lumavert
