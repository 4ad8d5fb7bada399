#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace lumavert {

class UserDefaults;

// The milestones worth a celebration, each table ascending.
namespace Milestones {

inline constexpr qint64 words[]
    = { 1'000, 5'000, 10'000, 25'000, 50'000, 100'000, 250'000, 500'000, 1'000'000 };
inline constexpr int activeDays[] = { 10, 50, 100, 250 };
inline constexpr int streaks[] = { 3, 7 };

} // namespace Milestones

// The last complete calendar week.
struct WeeklyRecap
{
    QDateTime weekStart;
    // "recap-" and the day key of the week's start.
    QString key;
    qint64 words = 0;
    double savedSeconds = 0;
    // Distinct days with a sample.
    int days = 0;
    // The week before's words, only when it had at least 300.
    std::optional<qint64> previousWords;
    // Earlier weeks exist and each had fewer words.
    bool isBestWeek = false;

    bool operator==(const WeeklyRecap&) const = default;

    static constexpr qint64 minimumWords = 300;
    static constexpr int minimumDays = 2;
    static constexpr qint64 minimumPreviousWords = 300;

    // The calendar week before the one holding `now`.
    static std::optional<InsightsCalendar::Interval> lastWeek(
        const QDateTime& now, const InsightsCalendar& calendar);
    // None when the calendar cannot form last week or the one before.
    static std::optional<WeeklyRecap> make(const std::vector<ActivitySample>& samples,
        const QDateTime& now, const InsightsCalendar& calendar);
    // "Your best week yet: 1,234 words · 45 m saved · up 12%".
    static QString text(const WeeklyRecap& recap);
};

// A milestone passed, worth a moment in the pill.
struct Celebration
{
    struct Words
    {
        qint64 count = 0;
        double savedSeconds = 0;
        bool operator==(const Words&) const = default;
    };
    struct Streak
    {
        int days = 0;
        bool operator==(const Streak&) const = default;
    };
    struct ActiveDays
    {
        int days = 0;
        bool operator==(const ActiveDays&) const = default;
    };
    enum class Kind { words, streak, activeDays, recap };

    std::variant<Words, Streak, ActiveDays, WeeklyRecap> value;

    bool operator==(const Celebration&) const = default;

    Kind kind() const { return Kind(value.index()); }
    bool isRecap() const { return kind() == Kind::recap; }
    // "words-10000", "streak-3", "days-50", or the recap's key.
    QString key() const;
    // The pill's sentence.
    QString text() const;
    QString symbol() const;
};

// What the user defaults say has been celebrated.
struct CelebrationHistory
{
    QSet<QString> shown;
    // The day key of the day of the last celebration shown.
    std::optional<QString> lastDay;
    int recapsShown = 0;
    std::optional<QDateTime> lastRecapAt;

    bool operator==(const CelebrationHistory&) const = default;

    static inline const QString shownKey = QStringLiteral("celebratedKeys");
    static inline const QString lastDayKey = QStringLiteral("celebratedDay");
    static inline const QString recapsKey = QStringLiteral("celebratedRecaps");
    static inline const QString recapAtKey = QStringLiteral("celebratedRecapAt");
    static inline const QString baselinedKey = QStringLiteral("celebrationsBaselined");
    // One JSON value earlier builds kept; carried once into the keys above and removed.
    static inline const QString formerKey = QStringLiteral("celebrationHistory");

    // Missing or wrongly typed values read as empty.
    static CelebrationHistory load(UserDefaults& defaults);
    static bool isBaselined(UserDefaults& defaults);
    static void setBaselined(UserDefaults& defaults, bool baselined);
};

// Which celebration is due, and what has been celebrated.
namespace CelebrationLedger {

// "2026-03-05": the calendar's day of `moment`.
QString dayKey(const QDateTime& moment, const InsightsCalendar& calendar);
// The keys of the milestones already passed, and of last week's recap.
QSet<QString> baselineKeys(const std::vector<ActivitySample>& samples, const QDateTime& now,
    const InsightsCalendar& calendar);

struct Next
{
    Celebration celebration;
    // The keys showing it settles: every due milestone of its table.
    QSet<QString> keys;
    bool operator==(const Next&) const = default;
};
// At most one a day: the largest due words milestone, else active days, else streak.
std::optional<Next> next(const std::vector<ActivitySample>& samples,
    const CelebrationHistory& history, const QDateTime& now, const InsightsCalendar& calendar);
void markShown(UserDefaults& defaults, const QSet<QString>& keys);
// After the celebration has stayed on screen.
void record(UserDefaults& defaults, const Celebration& celebration, const QSet<QString>& keys,
    const QDateTime& now, const InsightsCalendar& calendar);

} // namespace CelebrationLedger
} // namespace lumavert
