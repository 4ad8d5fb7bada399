#include "app/news/InsightsModel.h"

#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/insights/WeeklyReportLedger.h"
#include "core/meetings/MeetingStore.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QtConcurrent>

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

InsightsInput InsightsModel::gather() const
{
    if (!m_store)
        return {};
    const MeetingStore meetings(
        m_meetingsRoot.isEmpty() ? MeetingStore::defaultRoot() : m_meetingsRoot);
    const WritingToolsLog log
        = m_logPath.isEmpty() ? WritingToolsLog::inDataRoot() : WritingToolsLog(m_logPath);
    return InsightsInput::gather(*m_store, meetings, learnedWordDates(), log, true, m_cache.get());
}

void InsightsModel::reloadIfStale()
{
    if (m_loadedBoundary != WeeklyReport::boundary(m_clock.now(), m_calendar))
        reload();
}

void InsightsModel::reload()
{
    m_loadedBoundary = WeeklyReport::boundary(m_clock.now(), m_calendar);
    const int generation = ++m_generation;
    if (!m_store) {
        setReadyReport(std::nullopt);
        return;
    }
    std::vector<QDateTime> learnedDates = learnedWordDates();
    [](QPointer<InsightsModel> self, std::shared_ptr<HistoryStore> history,
        std::shared_ptr<InsightsRowCache> cache, QString meetingsRoot, QString logPath,
        std::vector<QDateTime> learned, int asked) -> QCoro::Task<void> {
        // Not a temporary inside the co_await: GCC destroys such a lambda, and its copies,
        // twice.
        auto loading = QtConcurrent::run([=] {
            const MeetingStore meetings(
                meetingsRoot.isEmpty() ? MeetingStore::defaultRoot() : meetingsRoot);
            const WritingToolsLog log
                = logPath.isEmpty() ? WritingToolsLog::inDataRoot() : WritingToolsLog(logPath);
            return InsightsInput::gather(*history, meetings, learned, log, true, cache.get());
        });
        const InsightsInput input = co_await loading;
        if (!self || self->m_generation != asked)
            co_return;
        self->setReadyReport(
            readyReportFrom(input, self->m_clock.now(), self->m_calendar, self->opened()));
    }(QPointer(this), m_store, m_cache, m_meetingsRoot, m_logPath, std::move(learnedDates),
                                                       generation);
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
    if (!report && m_store) {
        const QDateTime end = WeeklyReport::boundary(m_clock.now(), m_calendar);
        report = WeeklyReport::make(gather(), end, m_calendar, SettingsStore().hotkeyKey());
    }
    if (!report)
        return;
    const std::optional<QString> name = userFirstName();
    if (onOpenReport)
        onOpenReport(report->key, report->html(name), report->printableHtml(name));
    WeeklyReportLedger::markOpened(*m_defaults, report->key);
    ++m_generation;
    setReadyReport(std::nullopt);
}

} // namespace lumavert
