#include "app/library/SnippetsPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/SnippetStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeContactsSource.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class SnippetsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        // The page's intro picks its sample's language.
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
    }
    void TearDown() override { LanguageIdentifier::install(nullptr); }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(900, 760));
    }
    QQuickItem* loadPage(QmlHarness& h, int height = 760)
    {
        page = std::make_unique<SnippetsPageModel>(contacts, clock);
        h.engine().rootContext()->setContextProperty(QStringLiteral("snippets"), page.get());
        QQuickItem* root = h.load(QByteArray("import QtQuick\nimport Lumavert.Library\n"
                                             "SnippetsPage { width: 900; height: ")
            + QByteArray::number(height) + " ; model: snippets }\n");
        h.waitForBehaviors();
        return root;
    }
    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("snippets-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    static void click(QmlHarness& h, QQuickItem* item)
    {
        ASSERT_TRUE(item);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&h.window(), Qt::LeftButton, {}, at.toPoint());
        h.waitForBehaviors();
    }
    static void type(QmlHarness& h, const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&h.window(), *c);
        h.settle();
    }
    static QQuickItem* detailField(QmlHarness& h, const QString& trigger)
    {
        QQuickItem* row = h.find(QStringLiteral("detail_") + trigger);
        return row ? h.findIn(row, QStringLiteral("detailInput")) : nullptr;
    }

    // The row at `index` of the list as shown.
    static QQuickItem* rowAt(QmlHarness& h, int index)
    {
        QQuickItem* list = h.find("pageList");
        // The list takes in the model's changes when it next lays out, which a drawn frame
        // would do.
        QMetaObject::invokeMethod(list, "forceLayout");
        QQuickItem* delegate = nullptr;
        QMetaObject::invokeMethod(
            list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, index));
        return delegate ? h.findIn(delegate, QStringLiteral("snippetRow")) : nullptr;
    }

    std::shared_ptr<FakeContactsSource> contacts = std::make_shared<FakeContactsSource>();
    FakeClock clock;
    std::unique_ptr<SnippetsPageModel> page;
};

TEST_F(SnippetsViewTest, AFirstVisitAsksForTheDetailsAndSaveMakesThemSnippets)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        EXPECT_TRUE(h.find("detailsCard")->isVisible());
        EXPECT_FALSE(h.find("emptyState")->isVisible());
        EXPECT_FALSE(h.find("snippetRow"));
        EXPECT_FALSE(h.find("saveDetails")->isEnabled());
        save(h, "details", mode);

        // The card answers without a card of the user's own.
        click(h, h.find("useContactCard"));
        EXPECT_TRUE(h.find("contactNote")->isVisible());
        EXPECT_EQ(h.find("contactNote")->property("text").toString(),
            SnippetsPageModel::contactFailureText(ContactsSource::Failure::noOwnCard));

        QQuickItem* phone = detailField(h, QStringLiteral("my phone"));
        ASSERT_TRUE(phone);
        phone->forceActiveFocus();
        type(h, " 020 555 ");
        EXPECT_TRUE(h.find("saveDetails")->isEnabled());
        save(h, "details-typed", mode);
        click(h, h.find("saveDetails"));
        ASSERT_EQ(SnippetStore::snippets().size(), 1);
        EXPECT_EQ(SnippetStore::snippets().first().expansion, "020 555");
        EXPECT_FALSE(h.find(QStringLiteral("detail_my phone")));
        EXPECT_FALSE(h.find("contactNote")->isVisible());
        // The list lays its new row out on the next frame; a loaded machine may take a few.
        QQuickItem* row = nullptr;
        const QDeadlineTimer deadline(5000);
        while (!(row = h.find("snippetRow")) && !deadline.hasExpired())
            h.grab();
        ASSERT_TRUE(row);
        EXPECT_EQ(h.findIn(row, "snippetTrigger")->property("text").toString(), "my phone");
        save(h, "details-saved", mode);
        expectNoWarnings();
    }
}

// Below the intro's story, the details' buttons lie past the page's bottom: Tab reaches each of
// them and brings it into view, where a keyboard user (and a screen reader) finds it.
TEST_F(SnippetsViewTest, TabBringsTheDetailsButtonsBelowTheFoldIntoView)
{
    auto h = harness();
    ASSERT_TRUE(loadPage(h, 560));
    QQuickItem* list = h.find("pageList");
    ASSERT_TRUE(list);
    ASSERT_EQ(h.find("snippetsIntro")->property("phase").toString(), "stage");
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QQuickItem* signature = h.findIn(h.find(QStringLiteral("detail_my signature")), "detailEdit");
    ASSERT_TRUE(signature);
    signature->forceActiveFocus(Qt::TabFocusReason);
    h.waitForBehaviors();
    for (const char* name : { "useContactCard", "notNow" }) {
        SCOPED_TRACE(name);
        QQuickItem* button = h.find(name);
        ASSERT_TRUE(button);
        QTest::keyClick(&h.window(), Qt::Key_Tab);
        h.waitForBehaviors();
        EXPECT_EQ(h.window().activeFocusItem(), button);
        const QRectF at = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        EXPECT_TRUE(shown.contains(at)) << at.y() << " past " << shown.bottom();
    }
    expectNoWarnings();
}

// The signature's field grows with its lines up to three, then scrolls to keep the line being
// typed in view; every line still reaches the page.
TEST_F(SnippetsViewTest, TheSignatureFieldGrowsToThreeLinesThenScrolls)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        QQuickItem* row = h.find(QStringLiteral("detail_my signature"));
        ASSERT_TRUE(row);
        QQuickItem* edit = h.findIn(row, QStringLiteral("detailEdit"));
        QQuickItem* view = h.findIn(row, QStringLiteral("detailEditView"));
        ASSERT_TRUE(edit && view);
        QQuickItem* field = view->parentItem();
        edit->forceActiveFocus();
        type(h, "Best,");
        const qreal oneLine = field->height();

        QList<qreal> heights;
        for (const char* line : { "Ana", "Lumavert", "Amsterdam", "+31 6" }) {
            QTest::keyClick(&h.window(), Qt::Key_Return);
            type(h, line);
            heights << field->height();
        }
        EXPECT_GT(heights[0], oneLine);
        EXPECT_GT(heights[1], heights[0]);
        EXPECT_EQ(heights[2], heights[1]) << "no taller than three lines";
        EXPECT_EQ(heights[3], heights[1]);
        // The line being typed is the one shown at the bottom.
        const QRectF cursor = edit->property("cursorRectangle").toRectF();
        const qreal top = view->property("contentY").toReal();
        EXPECT_GT(top, 0);
        EXPECT_LE(cursor.bottom(), top + view->height() + 0.5);
        EXPECT_GE(cursor.top(), top - 0.5);
        EXPECT_EQ(page->detailValues().value(QStringLiteral("my signature")).toString(),
            "Best,\nAna\nLumavert\nAmsterdam\n+31 6");
        save(h, "signature-scrolled", mode);
        expectNoWarnings();
    }
}

TEST_F(SnippetsViewTest, CtrlNOpensTheEditorAndItsSaveAddsTheRow)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        // Made an hour ago, so that the one added here is the newest.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-3600);
        SnippetStore::write({ Snippet::make(QStringLiteral("my email"),
                                  QStringLiteral("a@example.com"), before),
            Snippet::make(QStringLiteral("my phone"), QStringLiteral("020 555"), before),
            Snippet::make(QStringLiteral("my address"),
                QStringLiteral("12 Canal Street\n\n  Amsterdam "), before),
            Snippet::make(QStringLiteral("my signature"), QStringLiteral("Best,\nAna"), before) });
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        EXPECT_FALSE(h.find("detailsCard")->isVisible());
        EXPECT_FALSE(h.find("emptyState")->isVisible());
        save(h, "list", mode);

        QTest::keyClick(&h.window(), Qt::Key_N, Qt::ControlModifier);
        h.waitForBehaviors();
        QObject* editor = h.find<QObject>("snippetEditor");
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->property("visible").toBool());
        EXPECT_EQ(editor->property("title").toString(), "Add snippet");
        EXPECT_TRUE(h.find("phraseField")->property("focused").toBool());
        // A phrase already taken, in other letters: the editor says so and stays.
        type(h, "My Email");
        QQuickItem* body = h.find("expansionField");
        body->forceActiveFocus();
        type(h, "x");
        click(h, h.find("sheetSave"));
        EXPECT_EQ(h.find("sheetError")->property("text").toString(),
            "You already have a snippet for that phrase.");
        EXPECT_TRUE(editor->property("visible").toBool());
        save(h, "sheet-error", mode);

        editor->setProperty("trigger", QStringLiteral("brb"));
        editor->setProperty("expansion", QStringLiteral("Back <b>soon</b>"));
        click(h, h.find("sheetSave"));
        EXPECT_FALSE(editor->property("visible").toBool());
        EXPECT_EQ(page->sheetKey(), QString());
        EXPECT_EQ(SnippetStore::snippets().size(), 5);
        // The newest comes first, its text as typed, markup and all.
        QQuickItem* first = rowAt(h, 0);
        ASSERT_TRUE(first);
        EXPECT_EQ(h.findIn(first, "snippetTrigger")->property("text").toString(), "brb");
        EXPECT_EQ(
            h.findIn(first, "snippetExpansion")->property("text").toString(), "Back <b>soon</b>");
        EXPECT_EQ(h.findIn(first, "snippetExpansion")->property("textFormat").toInt(),
            int(Qt::PlainText));

        // A click on a row edits it.
        click(h, first);
        EXPECT_TRUE(editor->property("visible").toBool());
        EXPECT_EQ(editor->property("title").toString(), "Edit snippet");
        EXPECT_EQ(editor->property("trigger").toString(), "brb");
        save(h, "sheet-edit", mode);
        click(h, h.find("sheetDelete"));
        EXPECT_FALSE(editor->property("visible").toBool());
        EXPECT_EQ(SnippetStore::snippets().size(), 4);
        expectNoWarnings();
    }
}

// The text box takes a click anywhere in it, below its written lines too; the sentence about
// what is missing goes as soon as it is put right, and comes back if it is undone.
TEST_F(SnippetsViewTest, TheTextBoxTakesAClickAnywhereAndAMendedProblemLeavesTheSheet)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        QTest::keyClick(&h.window(), Qt::Key_N, Qt::ControlModifier);
        h.waitForBehaviors();
        type(h, "brb");
        click(h, h.find("sheetSave"));
        QQuickItem* error = h.find("sheetError");
        EXPECT_EQ(error->property("text").toString(), "Add the text to type.");
        EXPECT_TRUE(error->isVisible());
        save(h, "sheet-missing-text", mode);

        QQuickItem* body = h.find("expansionField");
        QQuickItem* box = body->parentItem();
        for (const qreal down : { 0.5, 0.9 }) {
            QTest::mouseClick(&h.window(), Qt::LeftButton, {},
                box->mapToScene(QPointF(box->width() / 2, box->height() * down)).toPoint());
            h.settle();
            EXPECT_TRUE(body->hasActiveFocus()) << down;
            // Away again, for the next click.
            h.find("phraseField")->property("input").value<QQuickItem*>()->forceActiveFocus();
        }
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            box->mapToScene(QPointF(box->width() / 2, box->height() - 6)).toPoint());
        h.settle();
        type(h, "Back soon");
        EXPECT_EQ(body->property("text").toString(), "Back soon");
        EXPECT_EQ(h.find("phraseField")->property("text").toString(), "brb");
        EXPECT_FALSE(error->isVisible());
        save(h, "sheet-mended", mode);

        QTest::keyClick(&h.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&h.window(), Qt::Key_Backspace);
        h.settle();
        EXPECT_EQ(body->property("text").toString(), QString());
        // Unasked, the sheet shows no sentence; once shown it follows the entry.
        EXPECT_FALSE(error->isVisible());
        click(h, h.find("sheetSave"));
        EXPECT_TRUE(error->isVisible());
        body->forceActiveFocus();
        type(h, "x");
        EXPECT_FALSE(error->isVisible());
        expectNoWarnings();
    }
}

// A removed snippet can be put back from the toast, in its place; the toast goes on its own.
TEST_F(SnippetsViewTest, RemovingARowOffersUndoThatBringsItBack)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-3600);
        SnippetStore::write(
            { Snippet::make(QStringLiteral("brb"), QStringLiteral("Back soon"), before),
                Snippet::make(
                    QStringLiteral("omw"), QStringLiteral("On my way"), before.addSecs(60)) });
        const QList<Snippet> stored = SnippetStore::snippets();
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        QQuickItem* toast = h.find("removedToast");
        ASSERT_TRUE(toast);
        EXPECT_FALSE(toast->isVisible());

        QQuickItem* first = rowAt(h, 0);
        ASSERT_TRUE(first);
        QTest::mouseMove(&h.window(), first->mapToScene(QPointF(20, 20)).toPoint());
        h.waitForBehaviors();
        click(h, h.findIn(first, "removeButton"));
        EXPECT_EQ(SnippetStore::snippets().size(), 1);
        EXPECT_TRUE(toast->isVisible());
        EXPECT_EQ(h.findIn(toast, "toastMessage")->property("text").toString(),
            QStringLiteral("Removed \u201Comw\u201D"));
        save(h, "removed-toast", mode);

        click(h, h.findIn(toast, "toastUndo"));
        EXPECT_EQ(SnippetStore::snippets(), stored);
        EXPECT_FALSE(toast->isVisible());
        QQuickItem* back = rowAt(h, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(h.findIn(back, "snippetTrigger")->property("text").toString(), "omw");

        page->remove(stored.first().id.toString());
        h.waitForBehaviors();
        EXPECT_TRUE(toast->isVisible());
        clock.advance(SnippetsPageModel::undoLasts);
        h.waitForBehaviors();
        EXPECT_FALSE(toast->isVisible());
        EXPECT_EQ(SnippetStore::snippets().size(), 1);
        expectNoWarnings();
    }
}

TEST_F(SnippetsViewTest, AfterNotNowTheEmptyStateOffersStarterPhrases)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        test::freshDefaults();
        sharedStore().setAppearance(mode);
        auto h = harness();
        ASSERT_TRUE(loadPage(h));
        click(h, h.find("notNow"));
        EXPECT_FALSE(h.find("detailsCard")->isVisible());
        EXPECT_TRUE(h.find("emptyState")->isVisible());
        save(h, "empty", mode);

        click(h, h.find("starter_my calendar link"));
        QObject* editor = h.find<QObject>("snippetEditor");
        EXPECT_TRUE(editor->property("visible").toBool());
        EXPECT_EQ(editor->property("trigger").toString(), "my calendar link");
        QTest::keyClick(&h.window(), Qt::Key_Escape);
        h.waitForBehaviors();
        EXPECT_FALSE(editor->property("visible").toBool());
        EXPECT_EQ(page->sheetKey(), QString());

        click(h, h.find("addASnippet"));
        EXPECT_TRUE(editor->property("visible").toBool());
        EXPECT_EQ(editor->property("trigger").toString(), QString());
        expectNoWarnings();
    }
}

} // namespace
} // namespace lumavert
