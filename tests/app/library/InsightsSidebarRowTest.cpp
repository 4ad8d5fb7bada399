#include "app/library/PassingLight.h"
#include "app/library/qml/LibraryModule.h"
#include "app/news/InsightsModel.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The row over a model whose weekly report the test makes ready or not.
class InsightsSidebarRowTest : public ::testing::Test
{
protected:
    void TearDown() override { fakeDesktop().setFacts({}); }

    QQuickItem* load(QmlHarness& h, bool selected)
    {
        QObject::connect(&model, &InsightsModel::reportOpenRequested,
            [this](const QString& key, const QString&, const QString&) { opened = key; });
        h.engine().rootContext()->setContextProperty(QStringLiteral("insightsModel"), &model);
        QQuickItem* root = h.load(
            QByteArray("import QtQuick\nimport Lumavert.Library\n"
                       "Rectangle { width: 220; height: 44; color: \"white\"\n"
                       "  property int selects: 0\n"
                       "  InsightsSidebarRow { objectName: \"row\"; x: 8; y: 8; width: 204\n"
                       "    insights: insightsModel; selected: ")
            + (selected ? "true" : "false") + "\n    onSelectRequested: parent.selects += 1 } }\n");
        h.waitForBehaviors();
        return root;
    }
    void click(QmlHarness& h, QQuickItem* target)
    {
        h.grab();
        const QPoint centre
            = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(&h.window(), centre);
        QTest::mouseClick(&h.window(), Qt::LeftButton, {}, centre);
        h.settle();
    }
    static WeeklyReport ready()
    {
        WeeklyReport report;
        report.key = QStringLiteral("report-2026-03-06");
        return report;
    }

    FakeClock clock;
    InsightsModel model { std::make_shared<InMemoryUserDefaults>(), clock };
    QString opened;
};

TEST_F(InsightsSidebarRowTest, WithoutAReportAClickSelectsThePage)
{
    sharedStore();
    QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(220, 44));
    QQuickItem* root = load(h, false);
    ASSERT_TRUE(root);
    QQuickItem* row = h.find(QStringLiteral("row"));
    QQuickItem* badge = h.find(QStringLiteral("weeklyBadge"));
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->property("active").toBool());
    click(h, row);
    EXPECT_EQ(root->property("selects").toInt(), 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(InsightsSidebarRowTest, AReadyReportShowsTheMovingBadgeAndAClickOpensIt)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        opened.clear();
        model.setReadyReport(ready());
        QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(220, 44));
        QQuickItem* root = load(h, false);
        ASSERT_TRUE(root);
        auto* light = h.find<PassingLight>(QStringLiteral("badgeLight"));
        ASSERT_TRUE(light);
        EXPECT_EQ(light->text(), QStringLiteral("Weekly report"));
        EXPECT_TRUE(light->animating());
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            h.grab().save(QDir(shots).filePath(
                QStringLiteral("insights-row-%1.png").arg(AppearanceModes::rawValue(mode))));
        }
        click(h, h.find(QStringLiteral("row")));
        EXPECT_EQ(opened, QStringLiteral("report-2026-03-06"));
        // The selection stays where it was; the badge goes.
        EXPECT_EQ(root->property("selects").toInt(), 0);
        EXPECT_FALSE(model.hasReadyReport());
        h.waitForBehaviors();
        EXPECT_FALSE(h.find(QStringLiteral("weeklyBadge"))->property("active").toBool());
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
}

TEST_F(InsightsSidebarRowTest, ReducedMotionShowsThePlainBadge)
{
    AppearanceFacts facts;
    facts.reduceMotion = true;
    fakeDesktop().setFacts(facts);
    model.setReadyReport(ready());
    QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(220, 44));
    ASSERT_TRUE(load(h, true));
    EXPECT_FALSE(h.find(QStringLiteral("badgeLight")));
    QQuickItem* text = h.find(QStringLiteral("badgeText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Weekly report"));
    // Selected and hovered: the full selection colour.
    QQuickItem* row = h.find(QStringLiteral("row"));
    QQuickItem* fill = h.findIn(row, QStringLiteral("rowFill"));
    const QColor selected = fill->property("color").value<QColor>();
    EXPECT_GT(selected.alpha(), 0);
    h.grab();
    QTest::mouseMove(&h.window(), row->mapToScene(QPointF(20, 10)).toPoint());
    h.settle();
    EXPECT_TRUE(row->property("hovering").toBool());
    EXPECT_EQ(fill->property("color").value<QColor>(), selected);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
