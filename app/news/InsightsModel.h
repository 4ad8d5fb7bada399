#pragma once

#include "core/insights/InsightsCalendar.h"
#include "core/insights/WeeklyReport.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class HistoryStore;
class UserDefaults;

// The insights the rest of the application reads: for now the weekly report waiting to be
// opened. Main thread.
class InsightsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasReadyReport READ hasReadyReport NOTIFY readyReportChanged)
public:
    static inline const QString openedKey = QStringLiteral("weeklyReportOpened");

    explicit InsightsModel(std::shared_ptr<UserDefaults> defaults, Clock& clock = Clock::system(),
        QObject* parent = nullptr);
    ~InsightsModel() override;

    static InsightsModel& shared();

    void setHistoryStore(std::shared_ptr<HistoryStore> store);
    std::shared_ptr<HistoryStore> historyStore() const { return m_store; }
    void setCalendar(InsightsCalendar calendar) { m_calendar = std::move(calendar); }

    // Recomputes the ready report from the history, reading it off the main thread.
    void reload();
    // Reloads when nothing was loaded yet in the current calendar week.
    void reloadIfStale();
    // Last week's report unless it was opened already.
    static std::optional<WeeklyReport> readyReportFrom(const std::vector<ActivitySample>& samples,
        const QDateTime& now, const InsightsCalendar& calendar,
        const std::optional<QString>& openedKey);

    const std::optional<WeeklyReport>& readyReport() const { return m_readyReport; }
    bool hasReadyReport() const { return m_readyReport.has_value(); }
    void setReadyReport(std::optional<WeeklyReport> report);

    // Opens the ready report (computing it when none is ready), marks it opened and clears it.
    void openWeeklyReport();
    // Shows a report's page; the shell hands it to the weekly report window.
    std::function<void(const QString& key, const QString& html)> onOpenReport;

signals:
    void readyReportChanged();

private:
    std::optional<QString> opened() const;

    std::shared_ptr<UserDefaults> m_defaults;
    Clock& m_clock;
    std::shared_ptr<HistoryStore> m_store;
    InsightsCalendar m_calendar;
    std::optional<WeeklyReport> m_readyReport;
    QDate m_loadedWeek;
    // Drops the answers of reloads overtaken by a newer one.
    int m_generation = 0;
};

} // namespace lumavert
