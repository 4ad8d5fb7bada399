#include "app/news/InsightsModel.h"

#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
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

// A store with one dictation and one voice edit in the week of 7 December, one dictation in
// the week of 14 December.
class InsightsModelStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString recordings = m_dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        auto opened
            = HistoryStore::open(m_dir.filePath(QStringLiteral("history.sqlite")), recordings);
        ASSERT_TRUE(opened);
        store = *opened;
        add(QDate(2026, 12, 9), QStringLiteral("one two three four"), std::nullopt);
        add(QDate(2026, 12, 10), QStringLiteral("make it shorter please"),
            QStringLiteral("voice_edit"));
        add(QDate(2026, 12, 16), QStringLiteral("five six"), std::nullopt);
    }

    void add(const QDate& day, const QString& text, std::optional<QString> code)
    {
        SessionMeta meta(QUuid::createUuid(), QDateTime(day, QTime(9, 0), zone).toUTC(),
            SessionMeta::Status::inserted);
        meta.cleanedTranscript = text;
        meta.errorCode = std::move(code);
        const QString folder
            = store->recordingsFolder() + QLatin1Char('/') + SessionMeta::idText(meta.id);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(meta.write(folder));
        store->upsert(meta, folder);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<HistoryStore> store;
};

TEST_F(InsightsModelStoreTest, FindsEachNewWeeksReportOnce)
{
    FakeClock clock(tuesday);
    InsightsModel model(std::make_shared<InMemoryUserDefaults>(), clock);
    model.setCalendar(InsightsCalendar { zone });
    model.setHistoryStore(store);
    model.reloadIfStale();
    ASSERT_TRUE(test::spinUntil([&] { return model.readyReport().has_value(); }));
    EXPECT_EQ(model.readyReport()->key, QStringLiteral("report-2026-12-07"));
    // The voice edit is not a dictation.
    EXPECT_EQ(model.readyReport()->report.words, 4);
    EXPECT_EQ(model.readyReport()->report.dictations, 1);

    // Within the same week the history is not read again.
    model.setReadyReport(std::nullopt);
    model.reloadIfStale();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.readyReport());

    clock.setWallTime(tuesday.addDays(7));
    model.reloadIfStale();
    ASSERT_TRUE(test::spinUntil([&] { return model.readyReport().has_value(); }));
    EXPECT_EQ(model.readyReport()->key, QStringLiteral("report-2026-12-14"));
    EXPECT_EQ(model.readyReport()->report.words, 2);
}

} // namespace
} // namespace lumavert
