#include "app/news/PillNews.h"

#include "app/pill/LandingText.h"
#include "base/HandOver.h"
#include "core/history/HistoryStore.h"
#include "core/insights/ShareInsights.h"
#include "core/insights/WeeklyReportLedger.h"
#include "platform/UserDefaults.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

ShareRange shareRange(Celebration::Kind kind)
{
    switch (kind) {
    case Celebration::Kind::streak:
        return ShareRange::last7Days;
    case Celebration::Kind::recap:
        return ShareRange::lastWeek;
    case Celebration::Kind::words:
    case Celebration::Kind::activeDays:
        break;
    }
    return ShareRange::allTime;
}

PillAction shareAction(ShareRange range)
{
    switch (range) {
    case ShareRange::last7Days:
        return PillAction::shareWeek;
    case ShareRange::lastWeek:
        return PillAction::shareLastWeek;
    case ShareRange::allTime:
        break;
    }
    return PillAction::shareAllTime;
}

} // namespace

PillNews::PillNews(
    NewsHost host, Sources sources, MeetingNewsServices meetings, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_sources(std::move(sources))
    , m_meetings(std::move(meetings))
    , m_clock(clock)
{
}

PillNews::~PillNews()
{
    m_celebrationTask.cancel();
}

QString PillNews::symbol(Celebration::Kind kind)
{
    switch (kind) {
    case Celebration::Kind::words:
        return Celebration { Celebration::Words {} }.symbol();
    case Celebration::Kind::streak:
        return Celebration { Celebration::Streak {} }.symbol();
    case Celebration::Kind::activeDays:
        return Celebration { Celebration::ActiveDays {} }.symbol();
    case Celebration::Kind::recap:
        break;
    }
    return Celebration { WeeklyRecap {} }.symbol();
}

// A plain function: GCC destroys a lambda that is a temporary inside a co_await twice.
QFuture<std::vector<ActivitySample>> PillNews::loadOffThread(std::shared_ptr<HistoryStore> store)
{
    if (!store)
        return QtFuture::makeReadyFuture(std::vector<ActivitySample> {});
    return runInPool([store] { return ActivitySample::load(*store); });
}

bool PillNews::checkCelebrations(const QDateTime& landedAt)
{
    m_celebrationTask.cancel();
    if (!m_sources.hasHistory || !m_sources.hasHistory())
        return false;
    if (!m_sources.celebrationsOn() || m_meetings.detector->callActive())
        return false;

    UserDefaults& defaults = *m_sources.defaults;
    const QDateTime now = m_clock.now();
    if (const auto report = m_sources.readyReport ? m_sources.readyReport() : std::nullopt;
        report && report->shouldAnnounce(now, WeeklyReportLedger::announced(defaults))) {
        m_celebrationTask = CancelToken();
        announceWeeklyReport(landedAt, *report, m_celebrationTask);
        return true;
    }
    if (CelebrationHistory::isBaselined(defaults)
        && CelebrationHistory::load(defaults).lastDay
            == CelebrationLedger::dayKey(now, m_sources.calendar))
        return false;
    m_celebrationTask = CancelToken();
    celebrate(landedAt, m_celebrationTask);
    return true;
}

bool PillNews::canInterrupt() const
{
    if (m_host.noticeWaiting && m_host.noticeWaiting())
        return false;
    if (m_meetings.controller->phase().isRecording() || m_meetings.detector->suggestion())
        return false;
    const auto kind = m_host.coordinatorState().kind();
    return kind == DictationState::Kind::done || kind == DictationState::Kind::idle;
}

PillAction PillNews::celebrationAction(
    const Celebration& celebration, const std::vector<ActivitySample>& samples) const
{
    const ShareRange range = shareRange(celebration.kind());
    const ShareInsights insights
        = ShareInsights::build(samples, range, m_clock.now(), m_sources.calendar);
    return insights.canShare ? shareAction(range) : PillAction::openHome;
}

QString PillNews::learnedWordsText(const QStringList& words)
{
    return QStringLiteral("Added ") + LandingText::quotedWordList(words)
        + QStringLiteral(" to Words");
}

void PillNews::showLearnedWords(const QStringList& words)
{
    emit learnedWordsShown(words);
    emit pillRequested(
        DictationPill::State::notice, learnedWordsText(words), PillAction::undoLearn);
    emit dismissRequested(7);
}

bool PillNews::pillAtRest() const
{
    const DictationPill::State state = m_host.pillState();
    return state == DictationPill::State::idleDot || state == DictationPill::State::hidden;
}

bool PillNews::showsCelebration() const
{
    return m_host.pillState() == DictationPill::State::celebration;
}

void PillNews::show(const QString& text, const QString& symbolName, PillAction action)
{
    emit celebrationRequested(text, symbolName, action);
    emit announcementRequested(text, announcementPriority);
    emit dismissRequested(showSeconds);
}

QCoro::Task<bool> PillNews::settle(QDateTime landedAt, CancelToken token)
{
    const qint64 waited = landedAt.msecsTo(m_clock.now());
    const qint64 left = settleDelay.count() - waited;
    if (left > 0) {
        const bool slept = co_await m_clock.sleep(std::chrono::milliseconds(left), token);
        if (!slept)
            co_return false;
    }
    co_return !token.isCancelled();
}

QCoro::Task<void> PillNews::announceWeeklyReport(
    QDateTime landedAt, WeeklyReport report, CancelToken token)
{
    QPointer self(this);
    Clock& clock = m_clock;
    if (!co_await settle(landedAt, token) || !self)
        co_return;
    if (!pillAtRest() || !canInterrupt())
        co_return;
    show(weeklyReportText, weeklyReportSymbol, PillAction::openWeeklyReport);
    // Counted as announced only once it has been on screen a moment; otherwise it comes back.
    if (!co_await clock.sleep(seenAfter, token) || !self)
        co_return;
    if (showsCelebration())
        WeeklyReportLedger::markAnnounced(*m_sources.defaults, report.key);
}

QCoro::Task<void> PillNews::celebrate(QDateTime landedAt, CancelToken token)
{
    QPointer self(this);
    Clock& clock = m_clock;
    const std::vector<ActivitySample> samples = co_await m_sources.loadSamples();
    if (!self || token.isCancelled())
        co_return;

    UserDefaults& defaults = *m_sources.defaults;
    const InsightsCalendar calendar = m_sources.calendar;
    const QDateTime now = clock.now();
    // The first run after celebrations are turned on celebrates nothing old.
    if (!CelebrationHistory::isBaselined(defaults)) {
        CelebrationLedger::markShown(
            defaults, CelebrationLedger::baselineKeys(samples, now, calendar));
        CelebrationHistory::setBaselined(defaults, true);
        co_return;
    }
    const auto next
        = CelebrationLedger::next(samples, CelebrationHistory::load(defaults), now, calendar);
    if (!next)
        co_return;

    if (!co_await settle(landedAt, token) || !self)
        co_return;
    if (!pillAtRest() || !canInterrupt())
        co_return;
    show(next->celebration.text(), next->celebration.symbol(),
        celebrationAction(next->celebration, samples));
    // A milestone pushed off the pill within a moment stays uncelebrated and comes back.
    if (!co_await clock.sleep(seenAfter, token) || !self)
        co_return;
    if (showsCelebration())
        CelebrationLedger::record(defaults, next->celebration, next->keys, now, calendar);
}

} // namespace lumavert
