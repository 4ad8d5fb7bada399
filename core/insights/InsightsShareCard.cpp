#include "core/insights/InsightsShareCard.h"

#include "core/insights/ProductLink.h"
#include "core/insights/StatFormat.h"

#include <QLocale>

#include <cmath>

namespace lumavert {
namespace {

const QLocale& usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString periodWords(InsightsPeriod period)
{
    switch (period) {
    case InsightsPeriod::week:
        return QStringLiteral("this week");
    case InsightsPeriod::month:
        return QStringLiteral("this month");
    case InsightsPeriod::allTime:
        break;
    }
    return QStringLiteral("so far");
}

QString summaryHeadline(InsightsPeriod period)
{
    switch (period) {
    case InsightsPeriod::week:
        return QStringLiteral("My week with Lumavert");
    case InsightsPeriod::month:
        return QStringLiteral("My month with Lumavert");
    case InsightsPeriod::allTime:
        break;
    }
    return QStringLiteral("My Lumavert so far");
}

} // namespace

QString InsightsShareCard::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::summary:
        return QStringLiteral("summary");
    case Kind::timeSaved:
        return QStringLiteral("timeSaved");
    case Kind::apps:
        return QStringLiteral("apps");
    case Kind::speed:
        return QStringLiteral("speed");
    case Kind::languages:
        return QStringLiteral("languages");
    case Kind::streak:
        break;
    }
    return QStringLiteral("streak");
}

std::optional<InsightsShareCard::Kind> InsightsShareCard::kindFromRaw(const QString& raw)
{
    for (const Kind kind : allKinds) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString InsightsShareCard::formatDate(
    const QDateTime& moment, const QString& pattern, const InsightsCalendar& calendar)
{
    const QDateTime local = moment.toTimeZone(calendar.zone);
    if (pattern == QLatin1String("EEEEE"))
        return usEnglish().dayName(local.date().dayOfWeek(), QLocale::NarrowFormat);
    return usEnglish().toString(local, pattern);
}

QString InsightsShareCard::percent(double fraction)
{
    const double value = fraction * 100;
    const qint64 whole = std::isfinite(value) && std::abs(value) < 1e15 ? std::llround(value) : 0;
    return QString::number(whole) + QLatin1Char('%');
}

QString InsightsShareCard::periodLabel(
    const InsightsReport& report, const QDateTime& now, const InsightsCalendar& calendar)
{
    if (!report.since)
        return {};
    const QDateTime& since = *report.since;
    if (report.period == InsightsPeriod::allTime)
        return QStringLiteral("Since ") + formatDate(since, QStringLiteral("MMMM yyyy"), calendar);
    const bool sameMonth = formatDate(since, QStringLiteral("MMM"), calendar)
        == formatDate(now, QStringLiteral("MMM"), calendar);
    return formatDate(since, QStringLiteral("MMM d"), calendar) + QStringLiteral(" \u2013 ")
        + formatDate(now, sameMonth ? QStringLiteral("d") : QStringLiteral("MMM d"), calendar);
}

std::vector<InsightsShareCard> InsightsShareCard::cards(
    const InsightsReport& report, const QDateTime& now, const InsightsCalendar& calendar)
{
    using StatFormat::number;
    const qint64 words = report.dictation ? report.dictation->words : 0;
    const double saved = report.saved.total();
    if (words < 100 && saved < 600)
        return {};
    const QString period = periodLabel(report, now, calendar);
    const QString stamp = formatDate(now, QStringLiteral("yyyy-MM-dd"), calendar);
    const QString phrase = periodWords(report.period);
    const std::optional<QString> heroTime = StatFormat::duration(saved);
    const QString link = ProductLink::suffix();
    const auto fileName = [&](Kind kind) {
        return QStringLiteral("Lumavert ") + rawValue(kind) + QLatin1Char(' ') + stamp
            + QStringLiteral(".png");
    };
    std::vector<InsightsShareCard> deck;

    InsightsShareCard summary;
    summary.kind = Kind::summary;
    summary.headline = summaryHeadline(report.period);
    summary.period = period;
    summary.hero = heroTime;
    if (heroTime)
        summary.heroLabel = QStringLiteral("time given back");
    if (words > 0)
        summary.rows.push_back({ QStringLiteral("words dictated"), number(words), std::nullopt });
    if (report.written && report.written->items > 0)
        summary.rows.push_back({ QStringLiteral("replies and emails written"),
            number(report.written->items), std::nullopt });
    if (report.answers)
        summary.rows.push_back(
            { QStringLiteral("questions answered"), number(report.answers->total), std::nullopt });
    if (report.transcribe)
        summary.rows.push_back(
            { report.transcribe->readLabel(), number(report.transcribe->items), std::nullopt });
    summary.fileName = fileName(Kind::summary);
    summary.shareText = (heroTime ? QStringLiteral("Lumavert gave me back ") + *heroTime
                                    + QLatin1Char(' ') + phrase
                                  : QStringLiteral("My Lumavert ") + phrase)
        + link;
    deck.push_back(std::move(summary));

    if (heroTime) {
        InsightsShareCard card;
        card.kind = Kind::timeSaved;
        card.headline = QStringLiteral("Time given back");
        card.period = period;
        card.hero = heroTime;
        card.heroLabel = QStringLiteral("of typing");
        const double divisor = std::max(1.0, saved);
        const std::pair<const char*, double> sources[] = { { "Dictation", report.saved.dictation },
            { "Written for me", report.saved.written }, { "Edits", report.saved.edits } };
        for (const auto& [label, seconds] : sources) {
            if (const auto length = StatFormat::duration(seconds))
                card.rows.push_back({ QLatin1String(label), *length, seconds / divisor });
        }
        card.fileName = fileName(Kind::timeSaved);
        card.shareText = *heroTime + QStringLiteral(" of typing given back ") + phrase + link;
        deck.push_back(std::move(card));
    }

    std::vector<Row> appRows;
    for (const InsightsReport::AppShare& app : report.apps) {
        if (app.bundleID)
            appRows.push_back({ app.name, percent(app.fraction), app.fraction });
    }
    if (!appRows.empty()) {
        InsightsShareCard card;
        card.kind = Kind::apps;
        card.headline = QStringLiteral("Where I write by voice");
        card.period = period;
        card.rows = std::move(appRows);
        card.fileName = fileName(Kind::apps);
        card.shareText = QStringLiteral("Where I talk instead of type") + link;
        deck.push_back(std::move(card));
    }

    if (report.dictation && report.dictation->wpm > 0) {
        const int wpm = report.dictation->wpm;
        InsightsShareCard card;
        card.kind = Kind::speed;
        card.headline = QStringLiteral("How fast I talk");
        card.period = period;
        card.hero = QString::number(wpm) + QStringLiteral(" wpm");
        card.heroLabel = QStringLiteral("speaking speed");
        if (wpm / 40.0 >= 1.5)
            card.rows.push_back({ QStringLiteral("faster than typing"),
                StatFormat::multiplier(wpm / 40.0), std::nullopt });
        card.fileName = fileName(Kind::speed);
        card.shareText = QStringLiteral("I talk at ") + QString::number(wpm)
            + QStringLiteral(" words a minute") + link;
        deck.push_back(std::move(card));
    }

    int named = 0;
    for (const InsightsReport::LanguageShare& language : report.languages)
        named += language.tag != QLatin1String("other") ? 1 : 0;
    if (named >= 2) {
        InsightsShareCard card;
        card.kind = Kind::languages;
        card.headline = QStringLiteral("The languages I speak");
        card.period = period;
        card.hero = QString::number(named);
        card.heroLabel = QStringLiteral("languages");
        for (const InsightsReport::LanguageShare& language : report.languages)
            card.rows.push_back({ language.name, percent(language.fraction), language.fraction });
        card.fileName = fileName(Kind::languages);
        card.shareText = QStringLiteral("I dictate in ") + QString::number(named)
            + QStringLiteral(" languages") + link;
        deck.push_back(std::move(card));
    }

    if (report.longestStreak >= 2) {
        InsightsShareCard card;
        card.kind = Kind::streak;
        card.period = period;
        int days = report.longestStreak;
        if (report.currentStreak >= 2) {
            days = report.currentStreak;
            card.headline = QStringLiteral("Days in a row");
            card.heroLabel = QStringLiteral("in a row");
            if (report.currentStreak < report.longestStreak)
                card.rows.push_back({ QStringLiteral("best streak"),
                    QString::number(report.longestStreak) + QStringLiteral(" days"),
                    std::nullopt });
        } else {
            card.headline = QStringLiteral("My best streak");
            card.heroLabel = QStringLiteral("best streak");
        }
        card.hero = QString::number(days) + QStringLiteral(" days");
        card.fileName = fileName(Kind::streak);
        card.shareText
            = QString::number(days) + QStringLiteral(" days in a row with Lumavert") + link;
        deck.push_back(std::move(card));
    }
    return deck;
}

} // namespace lumavert
