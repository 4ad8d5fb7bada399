#include "app/shell/ShellModule.h"
#include "app/ui/AppearanceMode.h"
#include "app/writing/settings/TryItSandbox.h"
#include "app/writing/settings/WritingSettingsModule.h"
#include "app/writing/settings/WritingToolsPageModel.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/IntroState.h"
#include "core/writing/CustomToolStore.h"
#include "platform/LanguageIdentifier.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The page, its editor and its try-it sheet drawn light and dark with no QML warning; with
// LUMAVERT_SCREENSHOT_DIR set each is saved there for a person to look at.
class WritingToolsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        // The intro as its one line, so the sections show below it.
        IntroState().recordPlayed(QStringLiteral("writingTools"));
    }
    void TearDown() override
    {
        model.reset();
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    QQuickItem* load(QmlHarness& harness)
    {
        model = std::make_unique<WritingToolsPageModel>(
            [] { return QStringLiteral("Ctrl+Alt+Space"); }, nullptr);
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("pageModel"), model.get());
        return harness.load("import QtQuick\nimport Lumavert.WritingSettings\n"
                            "WritingToolsView { anchors.fill: parent; model: pageModel;"
                            " snapshotMode: true }\n");
    }

    static QmlHarness harness(QSize size = QSize(900, 1900))
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) {
                ShellModule::prepare(engine);
                WritingSettingsModule::prepare(engine);
            },
            size);
    }

    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("writing-tools-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }

    // A closed sheet goes with the next deferred deletes.
    static void gone(QmlHarness& h)
    {
        h.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.settle();
    }

    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    std::unique_ptr<WritingToolsPageModel> model;
};

TEST_F(WritingToolsViewTest, PageDrawsWithAndWithoutToolsOfTheUsersOwn)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const int custom : { 0, 3 }) {
            SCOPED_TRACE(custom);
            test::freshDefaults();
            IntroState().recordPlayed(QStringLiteral("writingTools"));
            for (int i = 0; i < custom; ++i)
                ASSERT_TRUE(CustomToolStore {}.save({ QUuid::createUuid(),
                    i == 1 ? QStringLiteral("<b>Bold</b> name") : QStringLiteral("Client update"),
                    QStringLiteral("Turn my notes into my weekly update email to a client."),
                    i == 0
                        ? QStringList { QStringLiteral("Hi Ana, this week we shipped the beta.") }
                        : QStringList {},
                    QStringLiteral("envelope") }));
            auto h = harness();
            ASSERT_TRUE(load(h));
            EXPECT_TRUE(h.find("toolCard-check_grammar"));
            EXPECT_TRUE(h.find("toolCard-reply"));
            auto* empty = h.find("emptyCard");
            ASSERT_TRUE(empty);
            EXPECT_EQ(empty->isVisible(), custom == 0);
            auto* newTool = h.find("newTool");
            ASSERT_TRUE(newTool);
            EXPECT_EQ(newTool->isVisible(), custom > 0);
            expectNoWarnings();
            save(h, custom ? QStringLiteral("page-own") : QStringLiteral("page"), mode);
        }
    }
}

TEST_F(WritingToolsViewTest, StartFromScratchOpensTheEditorSheet)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(900, 900));
        ASSERT_TRUE(load(h));
        model->startFromTemplate(0);
        h.settle();
        ASSERT_TRUE(h.find("editorHeading"));
        EXPECT_EQ(h.find("editorHeading")->property("text"), QStringLiteral("New tool"));
        model->editor()->addExample();
        model->editor()->setExample(0, QStringLiteral("Hi Ana, the beta shipped on Monday."));
        model->editor()->setName(QString());
        model->editor()->confirm();
        h.settle();
        auto* problem = h.find("problem");
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->isVisible());
        expectNoWarnings();
        save(h, QStringLiteral("editor"), mode);
        model->editor()->cancel();
        gone(h);
        EXPECT_FALSE(h.find("editorHeading"));
    }
}

TEST_F(WritingToolsViewTest, ReturnConfirmsTheEditorExceptInsideItsMultiLineBoxes)
{
    auto h = harness(QSize(900, 900));
    ASSERT_TRUE(load(h));
    model->startFromTemplate(0);
    h.settle();
    auto* instruction = h.find("instructionBox");
    auto* name = h.find("nameField");
    ASSERT_TRUE(instruction && name);

    instruction->forceActiveFocus();
    const QString before = instruction->property("text").toString();
    QTest::keyClick(&h.window(), Qt::Key_Return);
    h.settle();
    EXPECT_EQ(instruction->property("text").toString().size(), before.size() + 1)
        << "a new line in the instruction";
    ASSERT_TRUE(h.find("editorHeading")) << "the editor stays open";

    name->forceActiveFocus();
    model->editor()->setName(QStringLiteral("Client update"));
    QTest::keyClick(&h.window(), Qt::Key_Return);
    gone(h);
    EXPECT_FALSE(h.find("editorHeading")) << "Return saves the tool and closes the editor";
    expectNoWarnings();
}

TEST_F(WritingToolsViewTest, TrySheetTakesTheWholePracticeTextAndConfirmsAReplacement)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        test::freshDefaults();
        IntroState().recordPlayed(QStringLiteral("writingTools"));
        auto h = harness(QSize(900, 700));
        ASSERT_TRUE(load(h));
        model->startTrying();
        ASSERT_TRUE(test::spinUntil([] { return TryItSandbox::shared().textView() != nullptr; }));
        h.settle();
        const auto selection = TryItSandbox::shared().selection();
        ASSERT_TRUE(selection);
        EXPECT_EQ(selection->start, 0);
        EXPECT_TRUE(selection->text.startsWith(QStringLiteral("hey so i wanted")));
        EXPECT_EQ(selection->length, selection->text.size());
        save(h, QStringLiteral("try"), mode);

        const QString fixed
            = QStringLiteral("Sorry I missed yesterday's meeting. Can we do Thursday?");
        EXPECT_TRUE(TryItSandbox::shared().replace(selection->start, selection->length, fixed));
        h.settle();
        QQuickItem* practice = TryItSandbox::shared().textView();
        EXPECT_EQ(practice->property("text"), fixed);
        EXPECT_EQ(h.find("headline")->property("text"),
            QStringLiteral("That's it. It works the same in every app."));
        EXPECT_FALSE(h.find("keyRow")->isVisible());
        EXPECT_TRUE(FeatureChecklist {}.isDone(FeatureChecklist::Item::writingTools));
        QMetaObject::invokeMethod(practice, "undo");
        QMetaObject::invokeMethod(practice, "undo");
        EXPECT_EQ(practice->property("text"), selection->text) << "Ctrl+Z brings the words back";
        QMetaObject::invokeMethod(practice, "redo");
        QMetaObject::invokeMethod(practice, "redo");
        h.settle();
        expectNoWarnings();
        save(h, QStringLiteral("try-done"), mode);
        model->stopTrying();
        gone(h);
        EXPECT_FALSE(h.find("headline"));
    }
}

TEST_F(WritingToolsViewTest, AReadOnlyPracticeTextStaysAsItWasButTheSheetStillHears)
{
    auto h = harness(QSize(900, 700));
    ASSERT_TRUE(load(h));
    model->startTrying();
    ASSERT_TRUE(test::spinUntil([] { return TryItSandbox::shared().textView() != nullptr; }));
    QQuickItem* practice = TryItSandbox::shared().textView();
    practice->setProperty("readOnly", true);
    const QString before = practice->property("text").toString();
    EXPECT_FALSE(TryItSandbox::shared().replace(0, 3, QStringLiteral("Hello")));
    h.settle();
    EXPECT_EQ(practice->property("text"), before);
    EXPECT_EQ(h.find("headline")->property("text"),
        QStringLiteral("That's it. It works the same in every app."));
    model->stopTrying();
    gone(h);
    EXPECT_EQ(TryItSandbox::shared().textView(), nullptr) << "gone with its sheet";
}

TEST_F(WritingToolsViewTest, TheMainWindowFindsThePageAtItsAddress)
{
    auto h = harness(QSize(900, 700));
    ASSERT_TRUE(h.load("import QtQuick\n"
                       "Loader { objectName: 'page'; anchors.fill: parent;"
                       " source: 'qrc:/qt/qml/Lumavert/WritingSettings/WritingToolsView.qml' }\n"));
    auto* loader = h.find("page");
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->property("status").toInt(), 1) << "Loader.Ready";
    EXPECT_TRUE(h.find("toolCard-magic_fix"));
    expectNoWarnings();
}

} // namespace
} // namespace lumavert
