#include "app/ui/SnippetChecks.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QAccessible>
#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

QString repeated(QChar c, int times)
{
    return QString(times, c);
}

TEST(EntrySheetsTest, SnippetEntriesAreCheckedPhraseFirst)
{
    Snippet other;
    other.id = QUuid::createUuid();
    other.trigger = QStringLiteral("My Email");
    const QList<Snippet> existing { other };
    struct Case
    {
        const char* name;
        QString phrase;
        QString text;
        std::optional<QUuid> edited;
        QString message;
    };
    const Case cases[] = {
        { "punctuationOnly", " ?! , ", "text", {}, "Add the phrase you'll say." },
        { "sixty", repeated('p', 60), "text", {}, "" },
        { "sixtyOne", repeated('p', 61), "text", {}, "Keep the phrase under 60 characters." },
        { "textBlank", "hello", " \n\t ", {}, "Add the text to type." },
        { "text5000", "hello", repeated('t', 5000), {}, "" },
        { "text5001", "hello", repeated('t', 5001), {}, "Snippets can be up to 5,000 characters." },
        { "phraseBeforeText", "", repeated('t', 5001), {}, "Add the phrase you'll say." },
        { "duplicate", " my   email! ", "x", {}, "You already have a snippet for that phrase." },
        { "ownPhrase", "my email", "x", other.id, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnippetChecks::problemWith(c.phrase, c.text, existing, c.edited), c.message)
            << c.name;
}

TEST(EntrySheetsTest, TheExampleFollowsThePhrase)
{
    EXPECT_EQ(SnippetChecks::expansionExample(" My Address\t"),
        QString("e.g. 12 Canal Street, Amsterdam"));
    EXPECT_TRUE(SnippetChecks::expansionExample("MY EMAIL").startsWith("e.g. "));
    EXPECT_NE(SnippetChecks::expansionExample("my email"), QString("e.g. Thanks, talk soon!"));
    EXPECT_TRUE(SnippetChecks::expansionExample("my calendar link").contains("example."));
    for (const char* other : { "email my", "my-email", "my email.", "" })
        EXPECT_EQ(SnippetChecks::expansionExample(other), QString("e.g. Thanks, talk soon!"))
            << other;
}

class SnippetEditorView : public ::testing::Test
{
protected:
    QQuickItem* load(const QByteArray& properties)
    {
        root = harness.load("import QtQuick\nimport Lumavert.Ui\n"
                            "Item { width: 700; height: 500\n"
                            " property var stored: []\n"
                            " property bool answer: true\n"
                            " SnippetEditor { objectName: 'editor'; "
            + properties
            + "\n  store: function(t, e) { stored.push(t + '|' + e); return answer }"
              " }\n}\n");
        return root;
    }
    QObject* editor() { return harness.find<QObject>("editor"); }
    void open()
    {
        QMetaObject::invokeMethod(editor(), "open");
        harness.settle();
        harness.settle();
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(&harness.window(), k);
        harness.settle();
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&harness.window(), *c);
        harness.settle();
    }
    QVariantList stored() { return root->property("stored").toList(); }
    static QString spoken(QQuickItem* item)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    QmlHarness harness = makeHarness(QSize(700, 500));
    QQuickItem* root = nullptr;
};

TEST_F(SnippetEditorView, AnEmptyPhraseTakesTheFocusAndReturnSaves)
{
    ASSERT_TRUE(load(""));
    open();
    EXPECT_EQ(editor()->property("title").toString(), "Add snippet");
    EXPECT_EQ(editor()->property("saveTitle").toString(), "Add snippet");
    EXPECT_FALSE(harness.find("sheetDelete")->isVisible());
    EXPECT_TRUE(harness.find("sheetFieldInput")->hasActiveFocus());
    EXPECT_EQ(harness.find("sheetFieldLabel")->property("text").toString(), "When I say");
    EXPECT_EQ(spoken(harness.find("sheetFieldInput")), QString("When I say"));
    EXPECT_EQ(
        harness.find("expansionExample")->property("text").toString(), "e.g. Thanks, talk soon!");
    type("my address");
    EXPECT_EQ(harness.find("expansionExample")->property("text").toString(),
        "e.g. 12 Canal Street, Amsterdam");
    key(Qt::Key_Return);
    EXPECT_EQ(harness.find("sheetError")->property("text").toString(), "Add the text to type.");
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(editor()->property("visible").toBool());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(SnippetEditorView, AGivenPhraseStartsInTheTextWhereReturnIsALineBreak)
{
    ASSERT_TRUE(load("initialTrigger: 'my email'"));
    open();
    QQuickItem* body = harness.find("expansionField");
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->hasActiveFocus());
    type("a");
    key(Qt::Key_Return);
    type("b");
    EXPECT_EQ(body->property("text").toString(), "a\nb");
    EXPECT_FALSE(harness.find("expansionExample")->isVisible());
    EXPECT_TRUE(stored().isEmpty());

    // The store refusing leaves the sheet open and its error line as it was.
    root->setProperty("answer", false);
    QQuickItem* save = harness.find("sheetSave");
    const QPointF at = save->mapToScene(QPointF(save->width() / 2, save->height() / 2));
    QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, at.toPoint());
    harness.settle();
    EXPECT_EQ(stored(), QVariantList { "my email|a\nb" });
    EXPECT_TRUE(editor()->property("visible").toBool());
    EXPECT_FALSE(harness.find("sheetError")->isVisible());

    root->setProperty("answer", true);
    QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, at.toPoint());
    harness.settle();
    EXPECT_FALSE(editor()->property("visible").toBool());
}

TEST_F(SnippetEditorView, EditingMovesNoFocusAndEscapeStoresNothing)
{
    ASSERT_TRUE(load("snippetId: '0F5A3C1E-0000-4000-8000-000000000001'; "
                     "initialTrigger: 'sig'; initialExpansion: 'Best, Ada'"));
    open();
    EXPECT_EQ(editor()->property("title").toString(), "Edit snippet");
    EXPECT_EQ(editor()->property("saveTitle").toString(), "Save");
    EXPECT_TRUE(harness.find("sheetDelete")->isVisible());
    EXPECT_FALSE(harness.find("sheetFieldInput")->hasActiveFocus());
    EXPECT_FALSE(harness.find("expansionField")->hasActiveFocus());
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor()->property("visible").toBool());
    EXPECT_TRUE(stored().isEmpty());
}

// The error line comes and goes, at Save and as the entry is mended, and nothing on the sheet
// moves: not its fields, not the Save the pointer is on.
TEST_F(SnippetEditorView, TheErrorLineMovesNothingOnTheSheet)
{
    struct Case
    {
        const char* properties;
        const char* phrase;
        const char* message;
        // Typed into the text to mend it, or into the phrase when the phrase is missing.
        const char* mend;
    };
    const Case cases[] = {
        { "initialExpansion: 'Back soon'", "", "Add the phrase you'll say.", "brb" },
        { "", "brb", "Add the text to type.", "Back soon" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(load(c.properties));
        open();
        type(c.phrase);
        // Read from a drawn frame: positioners lay out as a frame is made.
        const auto places = [this] {
            harness.grab();
            QStringList found;
            for (const char* name :
                { "sheetTitle", "sheetFieldInput", "expansionField", "sheetCancel", "sheetSave" }) {
                const QPointF at = harness.find(QString::fromLatin1(name))->mapToScene(QPointF());
                found << QStringLiteral("%1 %2,%3")
                             .arg(QString::fromLatin1(name))
                             .arg(at.x())
                             .arg(at.y());
            }
            return found.join(' ').toStdString();
        };
        const std::string before = places();
        QQuickItem* save = harness.find("sheetSave");
        QTest::mouseClick(&harness.window(), Qt::LeftButton, {},
            save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint());
        harness.settle();
        ASSERT_TRUE(harness.find("sheetError")->isVisible());
        EXPECT_EQ(harness.find("sheetError")->property("text").toString(), c.message);
        EXPECT_EQ(places(), before);

        if (*c.phrase != '\0')
            harness.find("expansionField")->forceActiveFocus();
        else
            harness.find("sheetFieldInput")->forceActiveFocus();
        type(c.mend);
        ASSERT_TRUE(harness.waitForBehaviors());
        EXPECT_FALSE(harness.find("sheetError")->isVisible());
        EXPECT_EQ(places(), before);
        key(Qt::Key_Escape);
    }
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(SnippetEditorView, AFieldWithoutALabelIsAnnouncedByItsPlaceholder)
{
    root = harness.load(
        "import QtQuick\nimport Lumavert.Ui\n"
        "Column { width: 300\n"
        " SheetField { objectName: 'bare'; width: 300; placeholder: 'e.g. Kubernetes' }\n"
        "}\n");
    ASSERT_TRUE(root);
    QQuickItem* field = harness.find("bare");
    EXPECT_FALSE(harness.findIn(field, "sheetFieldLabel")->isVisible());
    EXPECT_EQ(spoken(harness.findIn(field, "sheetFieldInput")), QString("e.g. Kubernetes"));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
