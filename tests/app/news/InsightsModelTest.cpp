#include "app/news/InsightsModel.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QTimeZone zone("Europe/Berlin");
const QDateTime tuesday = QDateTime(QDate(2026, 12, 15), QTime(10, 0), zone).toUTC();

std::vector<ActivitySample> lastWeekSamples()
{
    return { { QDateTime(QDate(2026, 12, 9), QTime(9, 0), zone).toUTC(), 250, 60 } };
}

TEST(InsightsModelTest, ReadyReportIsLastWeeksUntilOpened)
{
    const InsightsCalendar calendar { zone };
    const auto ready = InsightsModel::readyReportFrom(lastWeekSamples(), tuesday, calendar, {});
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->key, QStringLiteral("report-2026-12-07"));
    EXPECT_FALSE(InsightsModel::readyReportFrom(
        lastWeekSamples(), tuesday, calendar, QStringLiteral("report-2026-12-07")));
    EXPECT_TRUE(InsightsModel::readyReportFrom(
        lastWeekSamples(), tuesday, calendar, QStringLiteral("report-2026-11-30")));
}

TEST(InsightsModelTest, OpeningHandsThePageOnAndClearsTheReport)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock(tuesday);
    InsightsModel model(defaults, clock);
    model.setCalendar(InsightsCalendar { zone });
    model.setReadyReport(InsightsModel::readyReportFrom(
        lastWeekSamples(), tuesday, InsightsCalendar { zone }, std::nullopt));
    QString openedKey;
    QString openedHtml;
    model.onOpenReport = [&](const QString& key, const QString& html) {
        openedKey = key;
        openedHtml = html;
    };
    model.openWeeklyReport();
    EXPECT_EQ(openedKey, QStringLiteral("report-2026-12-07"));
    EXPECT_TRUE(openedHtml.contains(QStringLiteral("250")));
    EXPECT_FALSE(model.readyReport());
    EXPECT_EQ(defaults->object(InsightsModel::openedKey)->toString(),
        QStringLiteral("report-2026-12-07"));

    // Without a ready report or a history there is nothing to open.
    openedKey.clear();
    model.openWeeklyReport();
    EXPECT_TRUE(openedKey.isEmpty());
}

} // namespace
} // namespace lumavert
