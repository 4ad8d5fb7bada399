#include "app/library/DictationWeekPanelModel.h"
#include "app/library/DictionaryPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/DictionaryStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class DictionaryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        // The page's intro picks its sample's language.
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
    }
    void TearDown() override { LanguageIdentifier::install(nullptr); }

    static QmlHarness harness(QSize size = QSize(900, 700))
    {
        sharedStore();
        return QmlHarness([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, size);
    }
    static void words(int count)
    {
        for (int i = 0; i < count; ++i)
            DictionaryStore::add(QStringLiteral("Word%1").arg(i));
    }
    QQuickItem* loadPage(QmlHarness& h)
    {
        DictionaryPageModel::Services services { clock };
        services.dialogs = std::make_shared<FakeFileDialogs>();
        page = std::make_unique<DictionaryPageModel>(std::move(services));
        h.engine().rootContext()->setContextProperty(QStringLiteral("dictionary"), page.get());
        QQuickItem* root
            = h.load("import QtQuick\nimport Lumavert.Library\n"
                     "DictionaryPage { width: 900; height: 700; model: dictionary }\n");
        h.settle();
        return root;
    }
    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("dictionary-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    static void type(QmlHarness& h, const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&h.window(), *c);
        h.settle();
    }
    static void key(QmlHarness& h, Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&h.window(), k, modifiers);
        h.settle();
    }

    FakeClock clock;
    std::unique_ptr<DictionaryPageModel> page;
};

TEST_F(DictionaryViewTest, CtrlFOpensTheSearchFromNineRowsAndEscapeClosesIt)
{
    for (const int rows : { 8, 9 }) {
        test::freshDefaults();
        words(rows);
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        EXPECT_EQ(h.find("searchButton")->isVisible(), rows >= 9) << rows;
        key(h, Qt::Key_F, Qt::ControlModifier);
        QQuickItem* field = h.find("searchField");
        ASSERT_TRUE(field);
        EXPECT_EQ(h.find("searchRow")->isVisible(), rows >= 9) << rows;
        EXPECT_EQ(field->hasActiveFocus(), rows >= 9) << rows;
        if (rows < 9)
            continue;
        type(h, "word8");
        EXPECT_EQ(page->rowCount(), 1);
        key(h, Qt::Key_Escape);
        EXPECT_FALSE(h.find("searchRow")->isVisible());
        EXPECT_EQ(page->search(), QString());
        EXPECT_EQ(page->rowCount(), 9);
        expectNoWarnings();
    }
}

TEST_F(DictionaryViewTest, TheWordSheetTakesTheFocusAndStaysOpenWithItsError)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        words(3);
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        save(h, "list", mode);
        key(h, Qt::Key_N, Qt::ControlModifier);
        QObject* sheet = h.find<QObject>("wordSheet");
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->property("visible").toBool());
        h.settle();
        QQuickItem* input = h.find("sheetFieldInput");
        ASSERT_TRUE(input);
        EXPECT_TRUE(input->hasActiveFocus());
        EXPECT_TRUE(h.find("sheetFieldPlaceholder")->isVisible());
        EXPECT_FALSE(h.find("sheetDelete")->isVisible());
        EXPECT_FALSE(h.find("sheetError")->isVisible());

        // Saving with nothing typed still asks, and the answer stays under the field.
        key(h, Qt::Key_Return);
        EXPECT_TRUE(sheet->property("visible").toBool());
        EXPECT_EQ(h.find("sheetError")->property("text").toString(), "Type a word first.");
        type(h, "word1");
        EXPECT_FALSE(h.find("sheetFieldPlaceholder")->isVisible());
        key(h, Qt::Key_Return);
        EXPECT_EQ(h.find("sheetError")->property("text").toString(),
            QString::fromUtf8("\u201Cword1\u201D is already in your dictionary."));
        EXPECT_TRUE(h.find("sheetError")->isVisible());
        h.waitForBehaviors();
        save(h, "sheet-error", mode);

        for (int i = 0; i < 5; ++i)
            key(h, Qt::Key_Backspace);
        type(h, "Alpha");
        key(h, Qt::Key_Return);
        h.waitForBehaviors();
        EXPECT_FALSE(sheet->property("visible").toBool());
        EXPECT_EQ(page->toastMessage(), QString::fromUtf8("Added \u201CAlpha\u201D"));
        EXPECT_TRUE(h.find("toast")->isVisible());
        save(h, "toast", mode);
        clock.advance(2000ms);
        h.waitForBehaviors();
        EXPECT_FALSE(h.find("toast")->isVisible());
        expectNoWarnings();
    }
}

TEST_F(DictionaryViewTest, EscapeCancelsTheSheetWithoutSaving)
{
    words(1);
    auto h = harness();
    ASSERT_TRUE(loadPage(h));
    key(h, Qt::Key_N, Qt::ControlModifier);
    type(h, "Beta");
    key(h, Qt::Key_Escape);
    EXPECT_FALSE(h.find<QObject>("wordSheet")->property("visible").toBool());
    EXPECT_EQ(page->rowTotal(), 1);
    // A new sheet starts empty and without the last error.
    key(h, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(h.find("sheetFieldInput")->property("text").toString(), QString());
    expectNoWarnings();
}

TEST_F(DictionaryViewTest, TheEditSheetDeletesTheRowBehindIt)
{
    DictionaryStore::add(QStringLiteral("Grafana"), QStringLiteral("grafanna"));
    auto h = harness();
    ASSERT_TRUE(loadPage(h));
    QQuickItem* row = h.find("wordRow");
    ASSERT_TRUE(row);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 3, row->height() / 2));
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, centre.toPoint());
    h.settle();
    QObject* sheet = h.find<QObject>("wordSheet");
    EXPECT_TRUE(sheet->property("visible").toBool());
    EXPECT_EQ(sheet->property("title").toString(), "Edit word");
    EXPECT_EQ(h.find("sheetFieldInput")->property("text").toString(), "Grafana");
    EXPECT_TRUE(h.find("wordDetail")->isVisible());
    QQuickItem* remove = h.find("sheetDelete");
    ASSERT_TRUE(remove && remove->isVisible());
    const QPointF at = remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2));
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, at.toPoint());
    h.waitForBehaviors();
    EXPECT_FALSE(sheet->property("visible").toBool());
    EXPECT_EQ(page->rowTotal(), 0);
    EXPECT_EQ(page->toastMessage(), QString::fromUtf8("Removed \u201CGrafana\u201D"));
    EXPECT_TRUE(h.find("toastUndo")->isVisible());
    expectNoWarnings();
}

TEST_F(DictionaryViewTest, AnEmptyDictionaryShowsTheStartCard)
{
    auto h = harness();
    ASSERT_TRUE(loadPage(h));
    EXPECT_TRUE(h.find("emptyState")->isVisible());
    EXPECT_FALSE(h.find("listStack")->isVisible());
    EXPECT_FALSE(h.find("suggestionsCard")->isVisible());
    expectNoWarnings();
}

TEST_F(DictionaryViewTest, TheWeekPanelDrawsItsFiguresWithoutWarnings)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(320, 420));
        DictationWeekPanelModel model;
        DashboardStats stats;
        const QDateTime now = clock.now();
        stats.wordsThisWeek = 1234;
        stats.wordsLastWeek = 1000;
        stats.timeSavedThisWeekSeconds = 3900;
        stats.averageWPM = 142;
        stats.currentStreak = 3;
        stats.longestStreak = 12;
        stats.wordsByDay[stats.calendar.day(now)] = 400;
        stats.wordsByDay[stats.calendar.day(now.addDays(-3))] = 834;
        model.set(stats, now);
        h.engine().rootContext()->setContextProperty(QStringLiteral("week"), &model);
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                           "DictationWeekPanel { x: 16; y: 16; width: 268; model: week }\n"))
            << QmlHarness::messages().join('\n').toStdString();
        EXPECT_EQ(h.find("comparison")->property("text").toString(), "up 23% on the week before");
        EXPECT_EQ(h.find("streak")->property("text").toString(),
            QString::fromUtf8("3 days in a row \u00B7 best 12"));
        EXPECT_TRUE(h.find("savedFigure")->isVisible());
        EXPECT_TRUE(h.find("todayRing")->isVisible());
        save(h, "week-panel", mode);
        expectNoWarnings();
    }
}

} // namespace
} // namespace lumavert
