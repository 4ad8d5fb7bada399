#pragma once

#include "core/insights/Celebration.h"
#include "core/insights/InsightsCalendar.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace lumavert {

class UserDefaults;

// What was celebrated already, kept in the user defaults as one JSON value.
struct CelebrationHistory
{
    QSet<QString> shown;
    // The day key of the last celebration shown.
    std::optional<QString> lastDay;
    int recapsShown = 0;
    std::optional<QDateTime> lastRecapAt;

    bool operator==(const CelebrationHistory&) const = default;

    static inline const QString defaultsKey = QStringLiteral("celebrationHistory");
    static inline const QString baselinedKey = QStringLiteral("celebrationsBaselined");

    // A missing or unreadable value reads as nothing celebrated.
    static CelebrationHistory load(UserDefaults& defaults);
    void save(UserDefaults& defaults) const;

    static bool isBaselined(UserDefaults& defaults);
    static void setBaselined(UserDefaults& defaults, bool baselined);
    // Milestones reached before celebrations began count as celebrated, without a day.
    static void markBaseline(UserDefaults& defaults, const QSet<QString>& keys);
    // `keys` is the whole set of celebrated keys after this one.
    static void record(UserDefaults& defaults, const Celebration& celebration,
        const QSet<QString>& keys, const QDateTime& now, const InsightsCalendar& calendar);
};

} // namespace lumavert
