#include "app/news/InsightsModel.h"

#include "base/HandOver.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/insights/WeeklyReportLedger.h"
#include "core/meetings/MeetingStore.h"
#include "platform/UserDefaults.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

std::vector<QDateTime> learnedWordDates()
{
    std::vector<QDateTime> dates;
    for (const DictionaryEntry& entry : DictionaryStore::entries()) {
        if (entry.learnedAt)
            dates.push_back(*entry.learnedAt);
    }
    return dates;
}

std::optional<QString> userFirstName()
{
    return WeeklyReport::firstName(SettingsStore::accountFullName());
}

} // namespace

InsightsModel::InsightsModel(std::shared_ptr<UserDefaults> defaults, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clock(clock)
{
    // Posted by the history store after every write, from whichever thread wrote.
    m_historyObserver = NotificationCenter::defaultCenter().observe(
        HistoryStore::historyChangedName,
        [this](const QVariant&) { postTo(this, [this] { reloadSoon(); }); }, this);
    refreshLoop(QPointer(this), m_clock, m_stop);
}

InsightsModel::~InsightsModel()
{
    NotificationCenter::defaultCenter().remove(m_historyObserver);
    m_soon.cancel();
    m_stop.cancel();
}

QCoro::Task<void> InsightsModel::refreshLoop(
    QPointer<InsightsModel> self, Clock& clock, CancelToken stop)
{
    // Without a debounce: the figures are never older than this. The wait is not awaited in
    // the loop's condition, where GCC mishandles the awaited temporary.
    for (;;) {
        const bool slept = co_await clock.sleep(refreshEvery, stop);
        if (!slept || !self || stop.isCancelled())
            co_return;
        self->reload();
    }
}

void InsightsModel::reloadSoon()
{
    m_soon.cancel();
    m_soon = CancelToken();
    [](QPointer<InsightsModel> self, Clock& clock, CancelToken token) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(debounce, token);
        if (slept && self && !token.isCancelled())
            self->reload();
    }(QPointer(this), m_clock, m_soon);
}

std::optional<InsightsReport> InsightsModel::report(InsightsPeriod period) const
{
    const auto found = m_reports.find(period);
    if (found == m_reports.end())
        return std::nullopt;
    return found->second;
}

void InsightsModel::setPeriod(InsightsPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    emit periodChanged();
}

void InsightsModel::setSharing(std::optional<InsightsPeriod> period)
{
    if (period == m_sharing)
        return;
    m_sharing = period;
    emit sharingChanged();
}

void InsightsModel::shareFor(InsightsPeriod period)
{
    setPeriod(period);
    setSharing(period);
}

InsightsModel& InsightsModel::shared()
{
    // Kept for the life of the process: destroyed at exit, it would outlive Qt.
    static auto* model = new InsightsModel(UserDefaults::standard());
    return *model;
}

void InsightsModel::setHistoryStore(std::shared_ptr<HistoryStore> store)
{
    m_store = std::move(store);
}

std::optional<QString> InsightsModel::opened() const
{
    return WeeklyReportLedger::opened(*m_defaults);
}

std::optional<WeeklyReport> InsightsModel::readyReportFrom(const InsightsInput& input,
    const QDateTime& now, const InsightsCalendar& calendar, const std::optional<QString>& openedKey)
{
    const QDateTime end = WeeklyReport::boundary(now, calendar);
    const auto earliest = input.earliestDate();
    if (!earliest || *earliest >= end)
        return std::nullopt;
    WeeklyReport report = WeeklyReport::make(input, end, calendar, SettingsStore().hotkeyKey());
    if (!report.isWorthShowing() || (openedKey && *openedKey == report.key))
        return std::nullopt;
    return report;
}

void InsightsModel::reloadIfStale()
{
    if (m_loadedBoundary != WeeklyReport::boundary(m_clock.now(), m_calendar))
        reload();
}

void InsightsModel::reload()
{
    if (!m_store)
        return;
    if (m_loading) {
        m_again = true;
        return;
    }
    m_loading = true;
    ++m_loadsStarted;
    m_loadedBoundary = WeeklyReport::boundary(m_clock.now(), m_calendar);
    runLoad(QPointer(this));
}

QCoro::Task<void> InsightsModel::runLoad(QPointer<InsightsModel> self)
{
    // One moment and one calendar for the three reports and the readiness.
    const QDateTime now = self->m_clock.now();
    const InsightsCalendar calendar = self->m_calendar;
    // Not a temporary inside the co_await: GCC destroys such a lambda, and its copies, twice.
    auto loading = runInPool([history = self->m_store, cache = self->m_cache,
                                 meetingsRoot = self->m_meetingsRoot, logPath = self->m_logPath,
                                 learned = learnedWordDates(), now, calendar] {
        const MeetingStore meetings(
            meetingsRoot.isEmpty() ? MeetingStore::defaultRoot() : meetingsRoot);
        const WritingToolsLog log
            = logPath.isEmpty() ? WritingToolsLog::inDataRoot() : WritingToolsLog(logPath);
        Loaded loaded;
        loaded.input = InsightsInput::gather(*history, meetings, learned, log, true, cache.get());
        for (const InsightsPeriod period : allInsightsPeriods)
            loaded.reports.emplace(
                period, InsightsReport::build(loaded.input, period, now, calendar));
        return loaded;
    });
    Loaded loaded = co_await loading;
    if (self)
        self->finishLoad(std::move(loaded), now, calendar);
}

void InsightsModel::finishLoad(
    Loaded result, const QDateTime& now, const InsightsCalendar& calendar)
{
    m_input = std::move(result.input);
    m_reports = std::move(result.reports);
    setReadyReport(readyReportFrom(*m_input, now, calendar, opened()));
    m_loading = false;
    emit loaded();
    if (m_again) {
        m_again = false;
        reload();
    }
}

void InsightsModel::setReadyReport(std::optional<WeeklyReport> report)
{
    if (report == m_readyReport)
        return;
    m_readyReport = std::move(report);
    emit readyReportChanged();
}

void InsightsModel::openWeeklyReport()
{
    std::optional<WeeklyReport> report = m_readyReport;
    if (!report && m_input) {
        // The latest week's, worth showing or not.
        const QDateTime end = WeeklyReport::boundary(m_clock.now(), m_calendar);
        report = WeeklyReport::make(*m_input, end, m_calendar, SettingsStore().hotkeyKey());
    }
    if (!report)
        return;
    const std::optional<QString> name = userFirstName();
    emit reportOpenRequested(report->key, report->html(name), report->printableHtml(name));
    WeeklyReportLedger::markOpened(*m_defaults, report->key);
    setReadyReport(std::nullopt);
}

} // namespace lumavert
