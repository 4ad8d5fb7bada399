#include "core/insights/Celebration.h"

#include <QLocale>

#include <cmath>

namespace lumavert {
namespace {

QString number(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

QString counted(qint64 value, const QString& one, const QString& many)
{
    return number(value) + QLatin1Char(' ') + (value == 1 ? one : many);
}

template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

QString Celebration::savedPhrase(double seconds)
{
    if (!(seconds >= 60))
        return {};
    if (seconds < 3600) {
        const qint64 minutes = qint64(std::round(seconds / 60));
        return QStringLiteral("about ")
            + counted(minutes, QStringLiteral("minute"), QStringLiteral("minutes"));
    }
    const qint64 hours = qint64(std::round(seconds / 3600));
    return QStringLiteral("about ")
        + counted(hours, QStringLiteral("hour"), QStringLiteral("hours"));
}

QString Celebration::text() const
{
    return std::visit(
        Overloaded {
            [](const Words& words) {
                const QString saved = savedPhrase(words.savedSeconds);
                const QString head = number(words.count) + QStringLiteral(" words dictated");
                return saved.isEmpty()
                    ? head
                    : head + QStringLiteral(" — ") + saved + QStringLiteral(" saved");
            },
            [](const Streak& streak) {
                return number(streak.days) + QStringLiteral(" days in a row — keep it going");
            },
            [](const ActiveDays& days) {
                return QStringLiteral("You've dictated on ") + number(days.days)
                    + QStringLiteral(" days");
            },
            [](const Recap& recap) {
                return QStringLiteral("Last week: ")
                    + counted(recap.recap.words, QStringLiteral("word"), QStringLiteral("words"))
                    + QStringLiteral(" in ")
                    + counted(recap.recap.dictations, QStringLiteral("dictation"),
                        QStringLiteral("dictations"));
            },
        },
        value);
}

} // namespace lumavert
