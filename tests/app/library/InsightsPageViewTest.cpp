#include "app/library/InsightsPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/news/InsightsModel.h"
#include "app/ui/AppearanceMode.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLocale>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QDateTime now = QDateTime::currentDateTimeUtc();

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word");
    return list.join(QLatin1Char(' '));
}

// The page over the shared kind of model, loaded from a small history of the last days.
class InsightsPageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(m_dir.isValid());
        const QString recordings = m_dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        store = *HistoryStore::open(m_dir.filePath(QStringLiteral("history.sqlite")), recordings);
        model.setMeetingsRoot(m_dir.filePath(QStringLiteral("meetings")));
        model.setWritingToolsLog(m_dir.filePath(QStringLiteral("writing-tools-log.json")));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void add(int daysAgo, int count, const QString& app)
    {
        SessionMeta meta(QUuid::createUuid(), now.addDays(-daysAgo), SessionMeta::Status::inserted);
        meta.cleanedTranscript = words(count);
        meta.audioDurationSeconds = count / 2.5;
        meta.targetAppName = app;
        const QString folder
            = store->recordingsFolder() + QLatin1Char('/') + SessionMeta::idText(meta.id);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(meta.write(folder));
        store->upsert(meta, folder);
    }
    void loaded()
    {
        model.setHistoryStore(store);
        model.reload();
        ASSERT_TRUE(test::spinUntil([&] { return model.input().has_value(); }));
    }
    QQuickItem* show(QmlHarness& h)
    {
        InsightsPageModel::Services services;
        services.clock = &clock;
        services.pasteboard = std::make_shared<FakePasteboard>();
        services.dialogs = std::make_shared<FakeFileDialogs>();
        page = std::make_unique<InsightsPageModel>(model, std::move(services));
        h.engine().rootContext()->setContextProperty(QStringLiteral("insightsPage"), page.get());
        QQuickItem* root
            = h.load("import QtQuick\nimport Lumavert.Library\n"
                     "InsightsPage { width: 900; height: 1100; model: insightsPage }\n");
        h.waitForBehaviors();
        return root;
    }
    static void saveShot(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("insights-page-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<HistoryStore> store;
    FakeClock clock { now };
    InsightsModel model { std::make_shared<InMemoryUserDefaults>(), clock };
    std::unique_ptr<InsightsPageModel> page;
};

TEST_F(InsightsPageViewTest, ShowsThePeriodsFiguresAndOpensTheShareSheet)
{
    for (int day = 0; day < 12; ++day)
        add(day, 120 + 20 * day, day % 3 == 0 ? QStringLiteral("Mail") : QStringLiteral("Notes"));
    loaded();
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(900, 1100));
        ASSERT_TRUE(show(h));
        EXPECT_FALSE(h.find(QStringLiteral("emptyState"))->isVisible());
        EXPECT_TRUE(h.find(QStringLiteral("body"))->isVisible());
        EXPECT_TRUE(page->shareEnabled());
        EXPECT_TRUE(h.find(QStringLiteral("app_Mail")));
        EXPECT_EQ(h.find(QStringLiteral("footer"))->property("text").toString().left(10),
            QStringLiteral("All time: "));
        saveShot(h, QStringLiteral("all"), mode);

        page->setPeriod(QStringLiteral("week"));
        h.settle();
        EXPECT_EQ(model.period(), InsightsPeriod::week);
        EXPECT_EQ(h.find(QStringLiteral("heroLead"))->property("text").toString(),
            QStringLiteral("This week, Lumavert gave you back"));

        page->share();
        h.waitForBehaviors();
        ASSERT_TRUE(page->sheet());
        QObject* sheet = h.find<QObject>(QStringLiteral("shareSheet"));
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->property("opened").toBool() || sheet->property("visible").toBool());
        saveShot(h, QStringLiteral("share"), mode);
        QTest::keyClick(&h.window(), Qt::Key_Escape);
        h.settle();
        EXPECT_FALSE(model.sharing());
        h.settle();
        EXPECT_FALSE(page->sheet());
        model.setPeriod(InsightsPeriod::allTime);
        expectNoWarnings();
    }
}

TEST_F(InsightsPageViewTest, NothingLoadedShowsThePlaceholderAndAnEmptyHistoryTheEmptyState)
{
    sharedStore();
    QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(900, 800));
    ASSERT_TRUE(show(h));
    EXPECT_TRUE(page->view()[QStringLiteral("placeholder")].toBool());
    EXPECT_FALSE(page->shareEnabled());
    EXPECT_TRUE(h.find(QStringLiteral("body"))->isVisible());
    page->share();
    EXPECT_FALSE(model.sharing());

    // Showing the page starts the first load; an empty history gives the empty state.
    model.setHistoryStore(store);
    page->shown();
    ASSERT_TRUE(test::spinUntil([&] { return model.input().has_value(); }));
    h.settle();
    EXPECT_TRUE(h.find(QStringLiteral("emptyState"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("body"))->isVisible());
    EXPECT_FALSE(page->shareEnabled());
    expectNoWarnings();
}

} // namespace
} // namespace lumavert
