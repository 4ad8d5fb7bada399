#include "app/news/InsightsModel.h"

#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

const QTimeZone zone("Europe/Berlin");
// A Tuesday; the Friday 15:00 before it closed the week of the dictation below.
const QDateTime tuesday = QDateTime(QDate(2026, 12, 15), QTime(10, 0), zone).toUTC();

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word");
    return list.join(QLatin1Char(' '));
}

// A model over a small history on a fake clock, its files in a folder of its own.
class InsightsModelLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        ASSERT_TRUE(m_dir.isValid());
        const QString recordings = m_dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        auto opened
            = HistoryStore::open(m_dir.filePath(QStringLiteral("history.sqlite")), recordings);
        ASSERT_TRUE(opened);
        store = *opened;
        SessionMeta meta(QUuid::createUuid(),
            QDateTime(QDate(2026, 12, 9), QTime(9, 0), zone).toUTC(),
            SessionMeta::Status::inserted);
        meta.cleanedTranscript = words(400);
        meta.audioDurationSeconds = 120;
        const QString folder = recordings + QLatin1Char('/') + SessionMeta::idText(meta.id);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(meta.write(folder));
        store->upsert(meta, folder);

        model = std::make_unique<InsightsModel>(defaults, clock);
        model->setCalendar(InsightsCalendar { zone, 2 });
        model->setMeetingsRoot(m_dir.filePath(QStringLiteral("meetings")));
        model->setWritingToolsLog(m_dir.filePath(QStringLiteral("writing-tools-log.json")));
    }

    // Turns the event loop until no load runs.
    bool settled()
    {
        return test::spinUntil([&] { return !model->isLoading(); });
    }

    QTemporaryDir m_dir;
    std::shared_ptr<HistoryStore> store;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock { tuesday };
    std::unique_ptr<InsightsModel> model;
};

TEST_F(InsightsModelLoadTest, WithoutAHistoryNothingStarts)
{
    model->reload();
    model->reloadSoon();
    clock.advance(InsightsModel::debounce);
    clock.advance(InsightsModel::refreshEvery);
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->loadsStarted(), 0);
    EXPECT_FALSE(model->input());
}

TEST_F(InsightsModelLoadTest, AsksDuringALoadFoldIntoExactlyOneMore)
{
    model->setHistoryStore(store);
    model->reload();
    ASSERT_TRUE(model->isLoading());
    for (int i = 0; i < 5; ++i)
        model->reload();
    EXPECT_EQ(model->loadsStarted(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return model->loadsStarted() == 2; }));
    ASSERT_TRUE(settled());
    QCoreApplication::processEvents();
    EXPECT_EQ(model->loadsStarted(), 2);

    // Each load publishes the input, all three reports and the ready report.
    ASSERT_TRUE(model->input());
    for (const InsightsPeriod period : allInsightsPeriods)
        EXPECT_TRUE(model->report(period)) << rawValue(period).toStdString();
    ASSERT_TRUE(model->report(InsightsPeriod::allTime)->dictation);
    EXPECT_EQ(model->report(InsightsPeriod::allTime)->dictation->words, 400);
    ASSERT_TRUE(model->readyReport());
    EXPECT_EQ(model->readyReport()->key, QStringLiteral("report-2026-12-11"));
}

TEST_F(InsightsModelLoadTest, HistoryChangesLoadOnceFiveSecondsAfterTheLast)
{
    model->setHistoryStore(store);
    for (int i = 0; i < 10; ++i) {
        NotificationCenter::defaultCenter().post(HistoryStore::historyChangedName);
        QCoreApplication::processEvents();
        clock.advance(200ms);
    }
    // 4.8 s after the last one nothing has started.
    clock.advance(InsightsModel::debounce - 200ms - 200ms);
    EXPECT_EQ(model->loadsStarted(), 0);
    clock.advance(200ms);
    EXPECT_EQ(model->loadsStarted(), 1);
    ASSERT_TRUE(settled());
    clock.advance(InsightsModel::debounce);
    EXPECT_EQ(model->loadsStarted(), 1);
}

TEST_F(InsightsModelLoadTest, TheTimerLoadsEveryFifteenMinutesAndOnlyAsksAgainDuringALoad)
{
    model->setHistoryStore(store);
    clock.advance(InsightsModel::refreshEvery - 1s);
    EXPECT_EQ(model->loadsStarted(), 0);
    clock.advance(1s);
    EXPECT_EQ(model->loadsStarted(), 1);
    ASSERT_TRUE(settled());
    // The load waits behind the pool's one thread, held, or it could end before the tick.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    test::Gate gate;
    QFuture<void> held = QtConcurrent::run(pool, handover::Carried([&gate] { gate.wait(); }));
    ASSERT_TRUE(gate.hasWaiter());
    model->reload();
    ASSERT_TRUE(model->isLoading());
    // A tick during a load starts nothing by itself; the load that follows is the one more.
    clock.advance(InsightsModel::refreshEvery);
    EXPECT_EQ(model->loadsStarted(), 2);
    gate.open();
    held.waitForFinished();
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(test::spinUntil([&] { return model->loadsStarted() == 3; }));
    ASSERT_TRUE(settled());
    pool->waitForDone();
}

TEST_F(InsightsModelLoadTest, OpeningTheReadyReportKeepsItClosedAcrossLaterLoads)
{
    model->setHistoryStore(store);
    QString opened;
    QObject::connect(model.get(), &InsightsModel::reportOpenRequested,
        [&](const QString& key, const QString&, const QString&) { opened = key; });
    model->reload();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(model->hasReadyReport());
    model->openWeeklyReport();
    EXPECT_EQ(opened, QStringLiteral("report-2026-12-11"));
    EXPECT_FALSE(model->hasReadyReport());
    model->reload();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(model->hasReadyReport());

    // Nothing ready, but an input: the latest week opens all the same.
    opened.clear();
    model->openWeeklyReport();
    EXPECT_EQ(opened, QStringLiteral("report-2026-12-11"));
}

TEST_F(InsightsModelLoadTest, SharingForAPeriodSetsThePeriodFirst)
{
    QStringList order;
    QObject::connect(model.get(), &InsightsModel::periodChanged, [&] {
        order << QStringLiteral("period:") + rawValue(model->period())
                + (model->sharing() ? QStringLiteral(" sharing") : QString());
    });
    QObject::connect(model.get(), &InsightsModel::sharingChanged,
        [&] { order << QStringLiteral("sharing:") + rawValue(*model->sharing()); });
    EXPECT_EQ(model->period(), InsightsPeriod::allTime);
    model->shareFor(InsightsPeriod::week);
    EXPECT_EQ(
        order, (QStringList { QStringLiteral("period:week"), QStringLiteral("sharing:week") }));
    model->setSharing(std::nullopt);
    EXPECT_FALSE(model->sharing());
}

} // namespace
} // namespace lumavert
