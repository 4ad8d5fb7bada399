#pragma once

#include <QDate>
#include <QString>

#include <variant>

namespace lumavert {

// One calendar week's dictation, as the recap tells it.
struct WeeklyRecap
{
    QDate weekStart;
    qint64 words = 0;
    int dictations = 0;
    int activeDays = 0;
    bool operator==(const WeeklyRecap&) const = default;
};

// A milestone worth a moment in the pill.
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
    struct Recap
    {
        WeeklyRecap recap;
        bool operator==(const Recap&) const = default;
    };
    enum class Kind { words, streak, activeDays, recap };

    std::variant<Words, Streak, ActiveDays, Recap> value;

    bool operator==(const Celebration&) const = default;

    Kind kind() const { return Kind(value.index()); }
    // The pill's sentence.
    QString text() const;
    // "about 3 hours", "about 25 minutes"; empty under a minute.
    static QString savedPhrase(double seconds);
};

} // namespace lumavert
