#include "app/writing/WritingToolsPanelModel.h"
#include "app/writing/qml/WritingModule.h"

#include "core/writing/CustomToolStore.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/app/writing/FakeWritingEngine.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QQmlContext>

#include <gtest/gtest.h>

#include <cmath>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// Puts a fresh model into one of the panel's phases.
struct Scene
{
    const char* name;
    QString text;
    std::function<void(WritingToolsModel&, FakeClock&, test::FakeWritingEngine&)> prepare;
    // Items that must show in it.
    QStringList shown;
    QStringList hidden;
    bool fromLens = false;
    bool fromPointer = false;
};

void PrintTo(const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

void runTo(WritingToolsModel& model, FakeClock& clock, test::FakeWritingEngine& engine,
    WritingTool tool, const QString& answer)
{
    engine.answers.push_back(answer);
    model.run(WritingRequest(tool, model.workingText()), false);
    clock.advance(1s);
}

const QString sample = QStringLiteral("Their going to the libary tomorow to return the books.");

const Scene scenes[] = {
    { "tools", sample, {}, { "primaryGrid", "secondaryGrid", "quoted" }, { "customGrid" } },
    { "tools-empty", QString(), {}, { "readScreen", "primaryGrid" }, {} },
    { "tools-pointer", sample, {}, { "dropPointer" }, {}, false, true },
    { "tools-lens", QStringLiteral("سلام دنیا\n\nHello world, read from a picture."),
        [](WritingToolsModel& m, FakeClock&, test::FakeWritingEngine&) {
            m.setLensImage(QByteArray("png"));
        },
        { "copyText", "readWithGemini" }, {}, true },
    { "consent", sample,
        [](WritingToolsModel& m, FakeClock&, test::FakeWritingEngine&) {
            m.choose(WritingTool::explain);
        },
        { "consentTitle", "consentContinue", "consentCancel" }, {} },
    { "running", sample,
        [](WritingToolsModel& m, FakeClock&, test::FakeWritingEngine&) {
            m.run(WritingRequest(WritingTool::magicFix, m.workingText()), false);
        },
        { "progress" }, {} },
    { "failed", sample,
        [](WritingToolsModel& m, FakeClock& clock, test::FakeWritingEngine& engine) {
            engine.answers.push_back(
                tl::unexpected(WritingToolsError(WritingToolsError::Case::offline)));
            m.run(WritingRequest(WritingTool::rewrite, m.workingText()), false);
            clock.advance(1s);
        },
        { "failure", "failedTryAgain", "back" }, { "openSettings" } },
    { "failed-key", sample,
        [](WritingToolsModel& m, FakeClock& clock, test::FakeWritingEngine& engine) {
            engine.answers.push_back(
                tl::unexpected(WritingToolsError(WritingToolsError::Case::rejectedKey)));
            m.run(WritingRequest(WritingTool::rewrite, m.workingText()), false);
            clock.advance(1s);
        },
        { "openSettings" }, { "failedTryAgain" } },
    { "pick-tone", sample,
        [](WritingToolsModel& m, FakeClock&, test::FakeWritingEngine&) {
            m.choose(WritingTool::changeTone);
        },
        { "toneBack" }, {} },
    { "pick-language", sample,
        [](WritingToolsModel& m, FakeClock&, test::FakeWritingEngine&) {
            m.choose(WritingTool::translate);
        },
        { "translateBack", "languageSearch", "languageList" }, {} },
    { "result", sample,
        [](WritingToolsModel& m, FakeClock& clock, test::FakeWritingEngine& engine) {
            runTo(m, clock, engine, WritingTool::magicFix,
                QStringLiteral("They're going to the library tomorrow to return the books."));
        },
        { "outputText", "replace", "copy", "tryAgain", "shorter", "otherTools" },
        { "copyFilled", "unchanged", "evenMore" } },
    { "result-unchanged", sample,
        [](WritingToolsModel& m, FakeClock& clock, test::FakeWritingEngine& engine) {
            runTo(m, clock, engine, WritingTool::checkGrammar, m.workingText());
        },
        { "unchanged" }, { "replace", "copyFilled", "tryAgain", "shorter" } },
    { "result-rtl-offer", QStringLiteral("سلام دنیا"),
        [](WritingToolsModel& m, FakeClock& clock, test::FakeWritingEngine& engine) {
            for (int i = 0; i < 3; ++i) {
                m.setInstruction(QStringLiteral("make it sound warmer"));
                m.runInstruction();
                clock.advance(1s);
            }
            runTo(m, clock, engine, WritingTool::explain,
                QStringLiteral("این یک سلام ساده به جهان است."));
        },
        { "outputText", "copyFilled", "saveOffer" }, { "replace", "otherTools" } },
};

class WritingToolsPanelViewTest : public ::testing::TestWithParam<Scene>
{
protected:
    void SetUp() override { backend = test::freshDefaults(); }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
};

TEST_P(WritingToolsPanelViewTest, drawsItsPhaseLightAndDarkWithoutWarnings)
{
    const Scene& scene = GetParam();
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(mode == AppearanceMode::light ? "light" : "dark");
        sharedStore().setAppearance(mode);
        FakeClock clock;
        auto engine = std::make_shared<test::FakeWritingEngine>(clock);
        WritingToolsModel::Services services;
        services.engine = engine;
        services.preferredLanguages = [] { return QStringList { QStringLiteral("fa-IR") }; };
        services.hasGeminiKey = [] { return true; };
        CapturedSelection selection;
        selection.text = scene.text;
        selection.editable = !scene.fromLens;
        selection.fromLens = scene.fromLens;
        selection.fromPointer = scene.fromPointer;
        WritingToolsModel model(services, selection);
        WritingToolsPanelModel panel(&model);
        if (scene.prepare)
            scene.prepare(model, clock, *engine);

        auto harness = QmlHarness(
            [](QQmlEngine& engine) { WritingModule::prepare(engine); }, QSize(500, 400));
        harness.engine().rootContext()->setContextProperty(QStringLiteral("thePanel"), &panel);
        QQuickItem* view = harness.load(
            "import QtQuick\nimport Lumavert.Writing\nWritingToolsPanelView { panel: thePanel }\n");
        ASSERT_TRUE(view);
        harness.window().resize(
            int(std::ceil(view->implicitWidth())), int(std::ceil(view->implicitHeight())));
        view->setSize(harness.window().size());
        harness.settle();
        EXPECT_EQ(view->implicitWidth(), 500);
        for (const QString& name : scene.shown) {
            auto* item = harness.find(name);
            EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
        }
        for (const QString& name : scene.hidden) {
            auto* item = harness.find(name);
            EXPECT_TRUE(!item || !item->isVisible()) << name.toStdString();
        }
        // Nothing of the window behind shows through the card: no compositor here blurs it.
        auto* backing = harness.find(QStringLiteral("cardBacking"));
        ASSERT_TRUE(backing);
        EXPECT_TRUE(backing->isVisible());
        EXPECT_EQ(backing->opacity(), 1.0);
        // The hint in the empty field is read whole, never cut at its edge.
        auto* placeholder = harness.find(QStringLiteral("placeholder"));
        ASSERT_TRUE(placeholder);
        EXPECT_FALSE(placeholder->isVisible() && placeholder->property("truncated").toBool())
            << placeholder->property("text").toString().toStdString();
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString file = QStringLiteral("%1/writingtools-%2-%3.png")
                                     .arg(shots, QString::fromLatin1(scene.name),
                                         mode == AppearanceMode::light ? QStringLiteral("light")
                                                                       : QStringLiteral("dark"));
            EXPECT_TRUE(harness.grab().save(file)) << file.toStdString();
        }
        model.cancelTask();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phases, WritingToolsPanelViewTest, ::testing::ValuesIn(scenes), [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// Every kind of button the panel is made of answers a screen reader's press as a click does:
// Qt Quick's buttons offer the action whether or not anything handles it.
TEST(WritingToolsPanelButtons, aScreenReadersPressClicksEachKindOfButton)
{
    sharedStore();
    auto harness
        = QmlHarness([](QQmlEngine& engine) { WritingModule::prepare(engine); }, QSize(400, 300));
    QQuickItem* root = harness.load(R"(import QtQuick
import Lumavert.Ui
import Lumavert.Writing
Column {
    property var clicked: []
    FilledButton { objectName: "FilledButton"; text: "Replace"; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    QuietButton { objectName: "QuietButton"; text: "Copy"; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    PlainButton { objectName: "PlainButton"; text: "Try again"; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    Chip { objectName: "Chip"; text: "Shorter"; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    ToolTile { objectName: "ToolTile"; title: "Check Grammar"; width: 100; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    ToolTile { objectName: "DisabledTile"; title: "Rewrite"; width: 100; enabled: false; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
}
)");
    ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
    QStringList pressed;
    for (const char* kind : { "FilledButton", "QuietButton", "PlainButton", "Chip", "ToolTile" }) {
        SCOPED_TRACE(kind);
        auto* button = harness.find(QString::fromLatin1(kind));
        ASSERT_TRUE(button);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        harness.settle();
        pressed << QString::fromLatin1(kind);
        EXPECT_EQ(root->property("clicked").toStringList().join(u' ').toStdString(),
            pressed.join(u' ').toStdString());
    }
    // A disabled one stays still, as under the pointer.
    QAccessibleInterface* disabled
        = QAccessible::queryAccessibleInterface(harness.find(QStringLiteral("DisabledTile")));
    ASSERT_TRUE(disabled && disabled->actionInterface());
    disabled->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    harness.settle();
    EXPECT_EQ(root->property("clicked").toStringList(), pressed);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
