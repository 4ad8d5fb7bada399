#include "app/news/InsightsModel.h"

#include "core/history/HistoryStore.h"
#include "core/insights/ActivitySample.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace lumavert {

InsightsModel::InsightsModel(std::shared_ptr<UserDefaults> defaults, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clock(clock)
{
}

InsightsModel::~InsightsModel() = default;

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
    const auto stored = m_defaults->object(openedKey);
    if (!stored)
        return std::nullopt;
    return stored->toString();
}

std::optional<WeeklyReport> InsightsModel::readyReportFrom(
    const std::vector<ActivitySample>& samples, const QDateTime& now,
    const InsightsCalendar& calendar, const std::optional<QString>& openedKey)
{
    auto report = WeeklyReport::lastWeek(samples, now, calendar);
    if (report && openedKey && *openedKey == report->key)
        return std::nullopt;
    return report;
}

void InsightsModel::reloadIfStale()
{
    if (m_loadedWeek != m_calendar.weekStart(m_calendar.day(m_clock.now())))
        reload();
}

void InsightsModel::reload()
{
    m_loadedWeek = m_calendar.weekStart(m_calendar.day(m_clock.now()));
    const int generation = ++m_generation;
    auto store = m_store;
    if (!store) {
        setReadyReport(std::nullopt);
        return;
    }
    [](QPointer<InsightsModel> self, std::shared_ptr<HistoryStore> history,
        int asked) -> QCoro::Task<void> {
        // Not a temporary inside the co_await: GCC destroys such a lambda, and its copy of the
        // store, twice.
        auto loading = QtConcurrent::run([history] { return ActivitySample::load(*history); });
        const auto samples = co_await loading;
        if (!self || self->m_generation != asked)
            co_return;
        self->setReadyReport(
            readyReportFrom(samples, self->m_clock.now(), self->m_calendar, self->opened()));
    }(QPointer(this), std::move(store), generation);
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
    if (!report && m_store)
        report = WeeklyReport::lastWeek(ActivitySample::load(*m_store), m_clock.now(), m_calendar);
    if (!report)
        return;
    if (onOpenReport)
        onOpenReport(report->key, report->html());
    m_defaults->set(openedKey, report->key);
    ++m_generation;
    setReadyReport(std::nullopt);
}

} // namespace lumavert
