#pragma once

#include "core/insights/DashboardStats.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace lumavert {

// The texts of the week's dictation card: the words and the change on the week before, time
// saved and speed, the last seven days and the streak. It only formats the stats it is given.
class DictationWeekPanelModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasWords READ hasWords NOTIFY changed)
    Q_PROPERTY(QString wordsFigure READ wordsFigure NOTIFY changed)
    Q_PROPERTY(QString wordsUnit READ wordsUnit NOTIFY changed)
    Q_PROPERTY(QString comparison READ comparison NOTIFY changed)
    Q_PROPERTY(QString savedFigure READ savedFigure NOTIFY changed)
    Q_PROPERTY(QString speedFigure READ speedFigure NOTIFY changed)
    Q_PROPERTY(QString streak READ streak NOTIFY changed)
    // Six days ago to today: { active, weekday }.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QString daysLabel READ daysLabel NOTIFY changed)

public:
    explicit DictationWeekPanelModel(QObject* parent = nullptr);

    void set(const DashboardStats& stats, const QDateTime& now);

    bool hasWords() const { return m_stats.wordsThisWeek >= 1; }
    QString wordsFigure() const;
    QString wordsUnit() const;
    QString comparison() const;
    // Empty when the cell is not shown.
    QString savedFigure() const;
    QString speedFigure() const;
    QString streak() const;
    QVariantList days() const;
    QString daysLabel() const;

    // The panel came on screen: whoever holds the history computes the stats anew.
    Q_INVOKABLE void requestRefresh() { emit refreshRequested(); }
    Q_INVOKABLE void openAllInsights() { emit allInsightsRequested(); }
    // A figure's runs for drawing: { number (bool), text }.
    Q_INVOKABLE QVariantList runs(const QString& figure) const;

    static QString comparisonText(qint64 thisWeek, qint64 lastWeek);
    static QString streakText(int current, int best);
    static QString daysText(const std::vector<bool>& active);

signals:
    void changed();
    void allInsightsRequested();
    void refreshRequested();

private:
    std::vector<QDateTime> dayDates() const;

    DashboardStats m_stats;
    QDateTime m_now;
};

} // namespace lumavert
