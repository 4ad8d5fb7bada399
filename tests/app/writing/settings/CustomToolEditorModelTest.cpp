#include "app/writing/settings/CustomToolEditorModel.h"
#include "core/writing/CustomToolStore.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

CustomTool blank()
{
    return { QUuid::createUuid(), {}, {}, {}, QStringLiteral("sparkles") };
}

class CustomToolEditorModelTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }
};

TEST_F(CustomToolEditorModelTest, RefusedConfirmSaysWhyFromWhatWasTypedAndStaysOpen)
{
    struct Case
    {
        const char* name;
        QString toolName;
        QString instruction;
        int stored;
        QString problem;
    };
    const Case cases[] = {
        { "blank name", " \n ", "Make it shine.", 0, CustomToolEditorModel::blankMessage },
        { "blank instruction", "Shine", "\t", 0, CustomToolEditorModel::blankMessage },
        { "one too many", "Shine", "Make it shine.", 12,
            QStringLiteral("You have 12 tools already. Delete one to add another.") },
        { "both: blank wins", "", "", 12, CustomToolEditorModel::blankMessage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        for (int i = 0; i < c.stored; ++i)
            ASSERT_TRUE(CustomToolStore {}.save({ QUuid::createUuid(), QStringLiteral("T%1").arg(i),
                QStringLiteral("x"), {}, QStringLiteral("heart") }));
        CustomToolEditorModel editor(blank(), true);
        QSignalSpy finished(&editor, &CustomToolEditorModel::finished);
        editor.setName(c.toolName);
        editor.setInstruction(c.instruction);
        EXPECT_FALSE(editor.confirm());
        EXPECT_EQ(editor.problem(), c.problem);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(CustomToolStore {}.load().size(), c.stored);
        EXPECT_EQ(editor.name(), c.toolName) << "the sheet keeps what was typed";
    }
}

TEST_F(CustomToolEditorModelTest, EditingOneOfTwelveIsStillSaved)
{
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(CustomToolStore {}.save({ QUuid::createUuid(), QStringLiteral("T%1").arg(i),
            QStringLiteral("x"), {}, QStringLiteral("heart") }));
    CustomToolEditorModel editor(CustomToolStore {}.load()[4], false);
    editor.setName(QStringLiteral("Renamed"));
    EXPECT_TRUE(editor.confirm());
    EXPECT_EQ(CustomToolStore {}.load()[4].name, QStringLiteral("Renamed"));
}

TEST_F(CustomToolEditorModelTest, SavedToolIsTrimmedAndKeepsOnlyFilledExamples)
{
    CustomToolEditorModel editor(blank(), true);
    QSignalSpy finished(&editor, &CustomToolEditorModel::finished);
    editor.setName(QStringLiteral("  Client update \n"));
    editor.setInstruction(QStringLiteral("Weekly email. "));
    editor.addExample();
    editor.addExample();
    editor.addExample();
    EXPECT_FALSE(editor.canAddExample());
    editor.setExample(1, QStringLiteral(" Hi Ana, "));
    editor.setExample(2, QStringLiteral("Hello Bo"));
    editor.setExample(5, QStringLiteral("no such row"));
    EXPECT_EQ(editor.examples().size(), 3);
    ASSERT_TRUE(editor.confirm());
    EXPECT_EQ(finished.count(), 1);
    const QList<CustomTool> stored = CustomToolStore {}.load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, QStringLiteral("Client update"));
    EXPECT_EQ(stored[0].instruction, QStringLiteral("Weekly email."));
    EXPECT_EQ(stored[0].examples,
        (QStringList { QStringLiteral("Hi Ana,"), QStringLiteral("Hello Bo") }));
}

TEST_F(CustomToolEditorModelTest, ExampleRowsComeAndGoWithinTheLimit)
{
    CustomToolEditorModel editor(blank(), true);
    QSignalSpy rows(&editor, &CustomToolEditorModel::exampleCountChanged);
    for (int i = 0; i < 5; ++i)
        editor.addExample();
    EXPECT_EQ(editor.exampleCount(), 3);
    EXPECT_EQ(rows.count(), 3);
    editor.setExample(0, QStringLiteral("a"));
    editor.setExample(2, QStringLiteral("c"));
    editor.removeExample(1);
    EXPECT_EQ(editor.examples(), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_TRUE(editor.canAddExample());
    editor.removeExample(7);
    editor.setExample(2, QStringLiteral("gone"));
    EXPECT_EQ(editor.examples(), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_EQ(rows.count(), 4) << "typing never remakes the rows";
}

TEST_F(CustomToolEditorModelTest, DeleteRemovesAStoredToolAtOnceAndCancelWritesNothing)
{
    const CustomTool stored { QUuid::createUuid(), QStringLiteral("Keep"), QStringLiteral("x"), {},
        QStringLiteral("heart") };
    ASSERT_TRUE(CustomToolStore {}.save(stored));
    {
        CustomToolEditorModel editor(stored, false);
        editor.setName(QStringLiteral("Changed"));
        editor.cancel();
        EXPECT_EQ(CustomToolStore {}.load().front().name, QStringLiteral("Keep"));
    }
    {
        CustomToolEditorModel editor(stored, true);
        editor.remove();
        EXPECT_EQ(CustomToolStore {}.load().size(), 1) << "a new tool has nothing to delete";
    }
    CustomToolEditorModel editor(stored, false);
    QSignalSpy finished(&editor, &CustomToolEditorModel::finished);
    editor.remove();
    EXPECT_TRUE(CustomToolStore {}.load().isEmpty());
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
} // namespace lumavert
