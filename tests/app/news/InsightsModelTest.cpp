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
// Tuesday 15 December 2026, 10:00 in Berlin: the latest boundary is Friday 11 December, 15:00.
const QDateTime tuesday = QDateTime(QDate(2026, 12, 15), QTime(10, 0), zone).toUTC();

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word"));
    return list.join(QLatin1Char(' '));
}

// 250 words in 60 seconds on Wednesday 9 December: 315 seconds given back.
InsightsInput lastWeekInput()
{
    InsightsInput input;
    DictationUse use;
    use.startedAt = QDateTime(QDate(2026, 12, 9), QTime(9, 0), zone).toUTC();
    use.words = 250;
    use.durationSeconds = 60;
    input.dictations.push_back(use);
    return input;
}

TEST(InsightsModelTest, ReadyReportIsTheLatestWeeksUntilOpened)
{
    const InsightsCalendar calendar { zone, 2 };
    const auto ready = InsightsModel::readyReportFrom(lastWeekInput(), tuesday, calendar, {});
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->key, QStringLiteral("report-2026-12-11"));
    EXPECT_FALSE(InsightsModel::readyReportFrom(
        lastWeekInput(), tuesday, calendar, QStringLiteral("report-2026-12-11")));
    EXPECT_TRUE(InsightsModel::readyReportFrom(
        lastWeekInput(), tuesday, calendar, QStringLiteral("report-2026-12-04")));
}

TEST(InsightsModelTest, NoReportForAWeekNotWorthShowingOrBeforeAnyUse)
{
    const InsightsCalendar calendar { zone, 2 };
    InsightsInput little = lastWeekInput();
    little.dictations.front().words = 200; // 240 seconds given back
    EXPECT_FALSE(InsightsModel::readyReportFrom(little, tuesday, calendar, {}));
    InsightsInput late = lastWeekInput();
    late.dictations.front().startedAt = QDateTime(QDate(2026, 12, 12), QTime(9, 0), zone).toUTC();
    EXPECT_FALSE(InsightsModel::readyReportFrom(late, tuesday, calendar, {}));
}

TEST(InsightsModelTest, OpeningHandsThePageOnAndClearsTheReport)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock(tuesday);
    InsightsModel model(defaults, clock);
    model.setCalendar(InsightsCalendar { zone, 2 });
    model.setReadyReport(InsightsModel::readyReportFrom(
        lastWeekInput(), tuesday, InsightsCalendar { zone, 2 }, std::nullopt));
    QString openedKey;
    QString openedHtml;
    QString openedPrintable;
    QObject::connect(&model, &InsightsModel::reportOpenRequested,
        [&](const QString& key, const QString& html, const QString& printable) {
            openedKey = key;
            openedHtml = html;
            openedPrintable = printable;
        });
    model.openWeeklyReport();
    EXPECT_EQ(openedKey, QStringLiteral("report-2026-12-11"));
    EXPECT_TRUE(openedHtml.contains(QStringLiteral("<b>250</b>words dictated")));
    EXPECT_TRUE(openedPrintable.contains(QStringLiteral("words dictated")));
    EXPECT_FALSE(model.readyReport());
    EXPECT_EQ(defaults->object(InsightsModel::openedKey)->toString(),
        QStringLiteral("report-2026-12-11"));

    // Without a ready report or a history there is nothing to open.
    openedKey.clear();
    model.openWeeklyReport();
    EXPECT_TRUE(openedKey.isEmpty());
}

// A store with one dictation and one voice edit in the week that ends on Friday 11 December,
// one dictation in the week that ends on Friday 18 December.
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
        add(QDate(2026, 12, 9), words(250), std::nullopt);
        add(QDate(2026, 12, 10), QStringLiteral("make it shorter please"),
            QStringLiteral("voice_edit"));
        add(QDate(2026, 12, 16), words(300), std::nullopt);
    }

    void add(const QDate& day, const QString& text, std::optional<QString> code)
    {
        SessionMeta meta(QUuid::createUuid(), QDateTime(day, QTime(9, 0), zone).toUTC(),
            SessionMeta::Status::inserted);
        meta.cleanedTranscript = text;
        meta.audioDurationSeconds = 60;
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
    model.setCalendar(InsightsCalendar { zone, 2 });
    model.setMeetingsRoot(m_dir.filePath(QStringLiteral("meetings")));
    model.setWritingToolsLog(m_dir.filePath(QStringLiteral("writing-tools-log.json")));
    model.setHistoryStore(store);
    model.reloadIfStale();
    ASSERT_TRUE(test::spinUntil([&] { return model.readyReport().has_value(); }));
    EXPECT_EQ(model.readyReport()->key, QStringLiteral("report-2026-12-11"));
    // The voice edit is not a dictation, but an edit.
    ASSERT_TRUE(model.readyReport()->report.dictation);
    EXPECT_EQ(model.readyReport()->report.dictation->words, 250);
    EXPECT_EQ(model.readyReport()->report.dictation->count, 1);
    ASSERT_TRUE(model.readyReport()->report.written);
    EXPECT_EQ(model.readyReport()->report.written->edits, 1);

    // Until the next boundary the history is not read again.
    model.setReadyReport(std::nullopt);
    model.reloadIfStale();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.readyReport());

    clock.setWallTime(tuesday.addDays(7));
    model.reloadIfStale();
    ASSERT_TRUE(test::spinUntil([&] { return model.readyReport().has_value(); }));
    EXPECT_EQ(model.readyReport()->key, QStringLiteral("report-2026-12-18"));
    EXPECT_EQ(model.readyReport()->report.dictation->words, 300);
}

} // namespace
} // namespace lumavert
