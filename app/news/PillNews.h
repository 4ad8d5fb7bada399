#pragma once

#include "app/news/MeetingNewsServices.h"
#include "app/news/NewsHost.h"
#include "app/pill/DictationPill.h"
#include "app/pill/PillAction.h"
#include "base/CancelToken.h"
#include "core/insights/ActivitySample.h"
#include "core/insights/Celebration.h"
#include "core/insights/InsightsCalendar.h"
#include "core/insights/WeeklyReport.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class HistoryStore;
class UserDefaults;

// Good news in the quiet moment after a dictation has landed: the weekly report is ready, or a
// milestone was reached, at most one celebration a day; and the notice of words just learned.
// Main thread.
class PillNews final : public QObject
{
    Q_OBJECT
public:
    struct Sources
    {
        // None: no history store, so no news.
        std::function<bool()> hasHistory;
        std::function<QFuture<std::vector<ActivitySample>>()> loadSamples;
        std::function<std::optional<WeeklyReport>()> readyReport;
        std::function<bool()> celebrationsOn;
        std::shared_ptr<UserDefaults> defaults;
        InsightsCalendar calendar = InsightsCalendar::current();
    };

    // After the landing, the pill stays untouched this long before news shows.
    static constexpr std::chrono::milliseconds settleDelay { 610 };
    static constexpr double showSeconds = 5;
    // News counts as seen once it has been on screen this long.
    static constexpr std::chrono::milliseconds seenAfter { 1500 };
    static constexpr int announcementPriority = 10;
    static inline const QString weeklyReportText = QStringLiteral("Your weekly report is ready");
    static inline const QString weeklyReportSymbol = QStringLiteral("doc.text.image");

    PillNews(NewsHost host, Sources sources, MeetingNewsServices meetings, Clock& clock,
        QObject* parent = nullptr);
    ~PillNews() override;

    // True when it started a news task.
    bool checkCelebrations(const QDateTime& landedAt);
    bool canInterrupt() const;
    PillAction celebrationAction(
        const Celebration& celebration, const std::vector<ActivitySample>& samples) const;
    static QString learnedWordsText(const QStringList& words);
    void showLearnedWords(const QStringList& words);

    static QString symbol(Celebration::Kind kind);
    // The store's samples, read off the main thread; none without a store.
    static QFuture<std::vector<ActivitySample>> loadOffThread(std::shared_ptr<HistoryStore> store);

signals:
    // To the dictation controller's pill: a notice, a celebration, and how long either stays.
    void pillRequested(
        DictationPill::State state, const QString& text, std::optional<PillAction> action);
    void celebrationRequested(
        const QString& text, const QString& symbol, std::optional<PillAction> action);
    void dismissRequested(double seconds);
    // The learned words the notice shows, for the pill's undo.
    void learnedWordsShown(const QStringList& words);
    // Read out to assistive technology; `priority` 10 is low.
    void announcementRequested(const QString& text, int priority);

private:
    QCoro::Task<void> announceWeeklyReport(
        QDateTime landedAt, WeeklyReport report, CancelToken token);
    QCoro::Task<void> celebrate(QDateTime landedAt, CancelToken token);
    // Waits until the pill has settled after the landing; false when cancelled.
    QCoro::Task<bool> settle(QDateTime landedAt, CancelToken token);
    bool pillAtRest() const;
    bool showsCelebration() const;
    void show(const QString& text, const QString& symbol, PillAction action);

    NewsHost m_host;
    Sources m_sources;
    MeetingNewsServices m_meetings;
    Clock& m_clock;
    CancelToken m_celebrationTask;
};

} // namespace lumavert
