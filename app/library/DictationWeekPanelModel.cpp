#include "app/library/DictationWeekPanelModel.h"

#include "core/insights/StatFormat.h"

#include <QLocale>
#include <QVariantMap>

namespace lumavert {
namespace {

QString dayCount(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

} // namespace

DictationWeekPanelModel::DictationWeekPanelModel(QObject* parent)
    : QObject(parent)
    , m_now(QDateTime::currentDateTimeUtc())
{
}

void DictationWeekPanelModel::set(const DashboardStats& stats, const QDateTime& now)
{
    m_stats = stats;
    m_now = now;
    emit changed();
}

QString DictationWeekPanelModel::wordsFigure() const
{
    return StatFormat::number(m_stats.wordsThisWeek);
}

QString DictationWeekPanelModel::wordsUnit() const
{
    return m_stats.wordsThisWeek == 1 ? QStringLiteral("word") : QStringLiteral("words");
}

QString DictationWeekPanelModel::comparison() const
{
    return comparisonText(m_stats.wordsThisWeek, m_stats.wordsLastWeek);
}

QString DictationWeekPanelModel::comparisonText(qint64 thisWeek, qint64 lastWeek)
{
    if (const auto change = WeekComparison::percentUp(thisWeek, lastWeek))
        return QStringLiteral("up %1% on the week before").arg(*change);
    return QStringLiteral("in the last 7 days");
}

QString DictationWeekPanelModel::savedFigure() const
{
    return StatFormat::duration(m_stats.timeSavedThisWeekSeconds).value_or(QString());
}

QString DictationWeekPanelModel::speedFigure() const
{
    return m_stats.averageWPM >= 1 ? QString::number(m_stats.averageWPM) : QString();
}

QString DictationWeekPanelModel::streak() const
{
    return streakText(m_stats.currentStreak, m_stats.longestStreak);
}

QString DictationWeekPanelModel::streakText(int current, int best)
{
    if (current >= 1 && current < best)
        return dayCount(current) + QStringLiteral(" in a row \u00B7 best ") + QString::number(best);
    if (current >= 1)
        return dayCount(current) + QStringLiteral(" in a row");
    if (best >= 1)
        return QStringLiteral("Best streak ") + dayCount(best);
    return QStringLiteral(" ");
}

std::vector<QDateTime> DictationWeekPanelModel::dayDates() const
{
    std::vector<QDateTime> dates;
    const QDateTime local = m_now.toTimeZone(m_stats.calendar.zone);
    for (int offset = -6; offset <= 0; ++offset) {
        const QDateTime moved = local.addDays(offset);
        if (moved.isValid())
            dates.push_back(moved);
    }
    return dates;
}

QVariantList DictationWeekPanelModel::days() const
{
    QVariantList out;
    // The C locale names days by digits: it reads as English, as elsewhere in the application.
    const QLocale locale = QLocale().language() == QLocale::C
        ? QLocale(QLocale::English, QLocale::UnitedStates)
        : QLocale();
    for (const QDateTime& date : dayDates()) {
        out.append(QVariantMap { { QStringLiteral("active"), m_stats.words(date) >= 1 },
            { QStringLiteral("weekday"),
                locale.dayName(date.date().dayOfWeek(), QLocale::NarrowFormat) } });
    }
    return out;
}

QString DictationWeekPanelModel::daysLabel() const
{
    std::vector<bool> active;
    for (const QDateTime& date : dayDates())
        active.push_back(m_stats.words(date) >= 1);
    return daysText(active);
}

QString DictationWeekPanelModel::daysText(const std::vector<bool>& active)
{
    QStringList answers;
    for (const bool yes : active)
        answers.append(yes ? QStringLiteral("yes") : QStringLiteral("no"));
    return QStringLiteral("Days with dictation, last 7 days: ")
        + answers.join(QStringLiteral(", "));
}

QVariantList DictationWeekPanelModel::runs(const QString& figure) const
{
    QVariantList out;
    for (const auto& run : StatFormat::runs(figure))
        out.append(
            QVariantMap { { QStringLiteral("number"), run.kind == StatFormat::Run::Kind::number },
                { QStringLiteral("text"), run.text } });
    return out;
}

} // namespace lumavert
