#pragma once

#include "base/CancelToken.h"
#include "core/foundation/NotificationCenter.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/InsightsInput.h"
#include "core/insights/InsightsReport.h"
#include "core/insights/WeeklyReport.h"
#include "platform/Clock.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lumavert {

class HistoryStore;
class UserDefaults;

// The insights the application shows: the latest input, one report per period, the period the
// page shows, the one whose share sheet is open, and the weekly report waiting to be opened.
// Loads run off the main thread one at a time; asks during a load fold into one more. History
// changes reload five seconds after the last of them, and a timer reloads every 15 minutes.
// Main thread.
class InsightsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasReadyReport READ hasReadyReport NOTIFY readyReportChanged)
public:
    static constexpr std::chrono::milliseconds debounce { 5'000 };
    static constexpr std::chrono::milliseconds refreshEvery { 900'000 };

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

    // Gathers the input and the three reports off the main thread and decides the ready report;
    // during a load, arranges one more after it. Nothing happens without a history store.
    void reload();
    // A load five seconds from now, replacing any earlier such request.
    void reloadSoon();
    // The meeting list changed.
    void meetingsChanged() { reloadSoon(); }
    bool isLoading() const { return m_loading; }
    // Loads begun since the model was made.
    int loadsStarted() const { return m_loadsStarted; }

    const std::optional<InsightsInput>& input() const { return m_input; }
    std::optional<InsightsReport> report(InsightsPeriod period) const;
    InsightsPeriod period() const { return m_period; }
    void setPeriod(InsightsPeriod period);
    // The period whose share sheet is open.
    std::optional<InsightsPeriod> sharing() const { return m_sharing; }
    void setSharing(std::optional<InsightsPeriod> period);
    // The insights section for a period, as the main window opens it: the period, then its
    // share sheet.
    void shareFor(InsightsPeriod period);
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

    // Opens the ready report (the latest week's when none is ready), marks it opened and clears
    // it. Nothing without a ready report or an input.
    Q_INVOKABLE void openWeeklyReport();

signals:
    void readyReportChanged();
    // A report's page to show, and the same for a text document; the shell hands both to the
    // weekly report window.
    void reportOpenRequested(const QString& key, const QString& html, const QString& printable);
    // A load finished: the input and the reports are new.
    void loaded();
    void periodChanged();
    void sharingChanged();

private:
    struct Loaded
    {
        InsightsInput input;
        std::map<InsightsPeriod, InsightsReport> reports;
    };
    static QCoro::Task<void> runLoad(QPointer<InsightsModel> self);
    void finishLoad(Loaded result, const QDateTime& now, const InsightsCalendar& calendar);
    static QCoro::Task<void> refreshLoop(
        QPointer<InsightsModel> self, Clock& clock, CancelToken stop);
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
    std::optional<InsightsInput> m_input;
    std::map<InsightsPeriod, InsightsReport> m_reports;
    InsightsPeriod m_period = InsightsPeriod::allTime;
    std::optional<InsightsPeriod> m_sharing;
    bool m_loading = false;
    bool m_again = false;
    int m_loadsStarted = 0;
    CancelToken m_soon;
    CancelToken m_stop;
    NotificationCenter::ObserverId m_historyObserver = 0;
};

} // namespace lumavert
