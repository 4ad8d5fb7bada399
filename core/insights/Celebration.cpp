#include "core/insights/Celebration.h"

#include "core/insights/DashboardStats.h"
#include "core/insights/StatFormat.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// The largest due milestone of one table with the keys of all due ones.
template<typename Value, size_t N>
std::optional<std::pair<Value, QSet<QString>>> due(
    const Value (&table)[N], qint64 reached, const char* prefix, const QSet<QString>& shown)
{
    std::optional<Value> largest;
    QSet<QString> keys;
    for (const Value milestone : table) {
        const QString key = QLatin1String(prefix) + QString::number(milestone);
        if (milestone <= reached && !shown.contains(key)) {
            largest = milestone;
            keys.insert(key);
        }
    }
    if (!largest)
        return std::nullopt;
    return std::pair { *largest, keys };
}

// Earlier builds kept the whole history as one JSON text; it is carried over once.
void carryOver(UserDefaults& defaults)
{
    const auto stored = defaults.string(CelebrationHistory::formerKey);
    if (!defaults.object(CelebrationHistory::formerKey))
        return;
    const QJsonObject object
        = QJsonDocument::fromJson(stored.value_or(QString()).toUtf8()).object();
    QSet<QString> shown;
    for (const auto& key :
        defaults.stringArray(CelebrationHistory::shownKey).value_or(QStringList()))
        shown.insert(key);
    for (const QJsonValue& key : object.value(QStringLiteral("shown")).toArray()) {
        if (key.isString())
            shown.insert(key.toString());
    }
    QStringList sorted(shown.begin(), shown.end());
    sorted.sort();
    if (!sorted.isEmpty())
        defaults.set(CelebrationHistory::shownKey, sorted);
    const QJsonValue day = object.value(QStringLiteral("lastDay"));
    if (day.isString() && !defaults.object(CelebrationHistory::lastDayKey))
        defaults.set(CelebrationHistory::lastDayKey, day.toString());
    const QJsonValue recaps = object.value(QStringLiteral("recapsShown"));
    if (recaps.isDouble() && !defaults.object(CelebrationHistory::recapsKey))
        defaults.set(CelebrationHistory::recapsKey, qint64(std::max(0, recaps.toInt())));
    const QDateTime recapAt = QDateTime::fromString(
        object.value(QStringLiteral("lastRecapAt")).toString(), Qt::ISODateWithMs);
    if (recapAt.isValid() && !defaults.object(CelebrationHistory::recapAtKey))
        defaults.set(CelebrationHistory::recapAtKey, recapAt.toUTC());
    defaults.remove(CelebrationHistory::formerKey);
}

} // namespace

std::optional<InsightsCalendar::Interval> WeeklyRecap::lastWeek(
    const QDateTime& now, const InsightsCalendar& calendar)
{
    const auto current = calendar.weekOf(now);
    if (!current)
        return std::nullopt;
    return calendar.weekOf(current->start.addSecs(-1));
}

std::optional<WeeklyRecap> WeeklyRecap::make(const std::vector<ActivitySample>& samples,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    const auto last = lastWeek(now, calendar);
    if (!last)
        return std::nullopt;
    const auto before = calendar.weekOf(last->start.addSecs(-1));
    if (!before)
        return std::nullopt;
    WeeklyRecap recap;
    recap.weekStart = last->start;
    recap.key = QStringLiteral("recap-") + CelebrationLedger::dayKey(last->start, calendar);
    std::vector<ActivitySample> inWeek;
    QSet<QDate> days;
    qint64 previous = 0;
    // Weeks keyed by their first day, which names their start.
    QHash<QDate, qint64> earlier;
    InsightsCalendar::Reckoner reckoner(calendar);
    for (const ActivitySample& sample : samples) {
        if (last->contains(sample.startedAt)) {
            recap.words += sample.words;
            days.insert(reckoner.day(sample.startedAt));
            inWeek.push_back(sample);
        }
        if (before->contains(sample.startedAt))
            previous += sample.words;
        if (sample.startedAt.isValid() && sample.startedAt < last->start) {
            const QDate first = calendar.weekStart(reckoner.day(sample.startedAt));
            if (first.isValid())
                earlier[first] += sample.words;
        }
    }
    recap.days = int(days.size());
    recap.savedSeconds = DashboardStats::timeSaved(inWeek);
    if (previous >= minimumPreviousWords)
        recap.previousWords = previous;
    if (!earlier.isEmpty()) {
        const qint64 best = *std::max_element(earlier.cbegin(), earlier.cend());
        recap.isBestWeek = best < recap.words;
    }
    return recap;
}

QString WeeklyRecap::text(const WeeklyRecap& recap)
{
    QStringList parts;
    parts.append(
        (recap.isBestWeek ? QStringLiteral("Your best week yet") : QStringLiteral("Last week"))
        + QStringLiteral(": ") + StatFormat::words(recap.words));
    if (const auto saved = StatFormat::duration(recap.savedSeconds))
        parts.append(*saved + QStringLiteral(" saved"));
    if (recap.previousWords && *recap.previousWords > 0) {
        const double ratio
            = double(recap.words - *recap.previousWords) / double(*recap.previousWords);
        if (ratio >= 0.1)
            parts.append(QStringLiteral("up ") + QString::number(std::llround(ratio * 100))
                + QLatin1Char('%'));
    }
    return parts.join(separator);
}

QString Celebration::key() const
{
    switch (kind()) {
    case Kind::words:
        return QStringLiteral("words-") + QString::number(std::get<Words>(value).count);
    case Kind::streak:
        return QStringLiteral("streak-") + QString::number(std::get<Streak>(value).days);
    case Kind::activeDays:
        return QStringLiteral("days-") + QString::number(std::get<ActiveDays>(value).days);
    case Kind::recap:
        break;
    }
    return std::get<WeeklyRecap>(value).key;
}

QString Celebration::text() const
{
    switch (kind()) {
    case Kind::words: {
        const Words& words = std::get<Words>(value);
        QString text = StatFormat::number(words.count) + QStringLiteral(" words dictated");
        if (const auto saved = StatFormat::duration(words.savedSeconds))
            text += separator + QStringLiteral("about ") + *saved + QStringLiteral(" saved");
        return text;
    }
    case Kind::streak:
        return QString::number(std::get<Streak>(value).days) + QStringLiteral(" days in a row");
    case Kind::activeDays:
        return QString::number(std::get<ActiveDays>(value).days)
            + QStringLiteral(" days of dictating");
    case Kind::recap:
        break;
    }
    return WeeklyRecap::text(std::get<WeeklyRecap>(value));
}

QString Celebration::symbol() const
{
    switch (kind()) {
    case Kind::words:
        return QStringLiteral("text.word.spacing");
    case Kind::streak:
        return QStringLiteral("flame");
    case Kind::activeDays:
        return QStringLiteral("calendar.badge.checkmark");
    case Kind::recap:
        break;
    }
    return QStringLiteral("chart.bar");
}

CelebrationHistory CelebrationHistory::load(UserDefaults& defaults)
{
    carryOver(defaults);
    CelebrationHistory history;
    for (const QString& key : defaults.stringArray(shownKey).value_or(QStringList()))
        history.shown.insert(key);
    history.lastDay = defaults.string(lastDayKey);
    history.recapsShown
        = int(std::clamp<qint64>(defaults.integer(recapsKey).value_or(0), 0, 1 << 30));
    history.lastRecapAt = defaults.date(recapAtKey);
    return history;
}

bool CelebrationHistory::isBaselined(UserDefaults& defaults)
{
    return defaults.boolean(baselinedKey).value_or(false);
}

void CelebrationHistory::setBaselined(UserDefaults& defaults, bool baselined)
{
    defaults.set(baselinedKey, baselined);
}

namespace CelebrationLedger {

QString dayKey(const QDateTime& moment, const InsightsCalendar& calendar)
{
    const QDate day = calendar.day(moment);
    if (!day.isValid())
        return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QSet<QString> baselineKeys(const std::vector<ActivitySample>& samples, const QDateTime& now,
    const InsightsCalendar& calendar)
{
    const DashboardStats stats = DashboardStats::make(samples, now, calendar);
    QSet<QString> keys;
    for (const qint64 m : Milestones::words) {
        if (m <= stats.totalWords)
            keys.insert(QStringLiteral("words-") + QString::number(m));
    }
    for (const int m : Milestones::streaks) {
        if (m <= std::max(stats.currentStreak, stats.longestStreak))
            keys.insert(QStringLiteral("streak-") + QString::number(m));
    }
    const int active = stats.activeDays();
    for (const int m : Milestones::activeDays) {
        if (m <= active)
            keys.insert(QStringLiteral("days-") + QString::number(m));
    }
    if (const auto week = WeeklyRecap::lastWeek(now, calendar))
        keys.insert(QStringLiteral("recap-") + dayKey(week->start, calendar));
    return keys;
}

std::optional<Next> next(const std::vector<ActivitySample>& samples,
    const CelebrationHistory& history, const QDateTime& now, const InsightsCalendar& calendar)
{
    if (history.lastDay == dayKey(now, calendar))
        return std::nullopt;
    const DashboardStats stats = DashboardStats::make(samples, now, calendar);
    if (auto words = due(Milestones::words, stats.totalWords, "words-", history.shown))
        return Next { { Celebration::Words { words->first, stats.timeSavedSeconds } },
            std::move(words->second) };
    if (auto days = due(Milestones::activeDays, stats.activeDays(), "days-", history.shown))
        return Next { { Celebration::ActiveDays { days->first } }, std::move(days->second) };
    if (auto streak = due(Milestones::streaks, stats.currentStreak, "streak-", history.shown))
        return Next { { Celebration::Streak { streak->first } }, std::move(streak->second) };
    return std::nullopt;
}

void markShown(UserDefaults& defaults, const QSet<QString>& keys)
{
    CelebrationHistory history = CelebrationHistory::load(defaults);
    history.shown.unite(keys);
    QStringList sorted(history.shown.begin(), history.shown.end());
    sorted.sort();
    defaults.set(CelebrationHistory::shownKey, sorted);
}

void record(UserDefaults& defaults, const Celebration& celebration, const QSet<QString>& keys,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    markShown(defaults, keys);
    defaults.set(CelebrationHistory::lastDayKey, dayKey(now, calendar));
    if (celebration.isRecap()) {
        const qint64 shown = defaults.integer(CelebrationHistory::recapsKey).value_or(0);
        defaults.set(CelebrationHistory::recapsKey, shown + 1);
        defaults.set(CelebrationHistory::recapAtKey, now);
    }
}

} // namespace CelebrationLedger
} // namespace lumavert
