#pragma once

#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsInput.h"
#include "core/insights/WeeklyReport.h"
#include "platform/Clock.h"

#include <QDateTime>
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
    // The meeting folders read; the data root's "meetings" unless set.
    void setMeetingsRoot(QString root) { m_meetingsRoot = std::move(root); }
    void setWritingToolsLog(QString path) { m_logPath = std::move(path); }

    // Gathers the insights input off the main thread and recomputes the ready report.
    void reload();
    // Reloads when no load has seen the latest Friday boundary yet.
    void reloadIfStale();
    // The report of the latest boundary, when the user was active before it, the week is worth
    // showing and the report was not opened yet.
    static std::optional<WeeklyReport> readyReportFrom(const InsightsInput& input,
        const QDateTime& now, const InsightsCalendar& calendar,
        const std::optional<QString>& openedKey);

    const std::optional<WeeklyReport>& readyReport() const { return m_readyReport; }
    bool hasReadyReport() const { return m_readyReport.has_value(); }
    void setReadyReport(std::optional<WeeklyReport> report);

    // Opens the ready report (computing it when none is ready), marks it opened and clears it.
    void openWeeklyReport();
    // Shows a report's page, and the same for a text document; the shell hands both to the
    // weekly report window.
    std::function<void(const QString& key, const QString& html, const QString& printable)>
        onOpenReport;

signals:
    void readyReportChanged();

private:
    InsightsInput gather() const;
    std::optional<QString> opened() const;

    std::shared_ptr<UserDefaults> m_defaults;
    Clock& m_clock;
    std::shared_ptr<HistoryStore> m_store;
    InsightsCalendar m_calendar = InsightsCalendar::current();
    QString m_meetingsRoot;
    QString m_logPath;
    std::shared_ptr<InsightsRowCache> m_cache = std::make_shared<InsightsRowCache>();
    std::optional<WeeklyReport> m_readyReport;
    QDateTime m_loadedBoundary;
    // Drops the answers of reloads overtaken by a newer one.
    int m_generation = 0;
};

} // namespace lumavert
