#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "app/ask/AskPanelModel.h"
#include "app/ask/qml/AskModule.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ask/AskFakes.h"
#include "tests/app/ask/AskPanelFakes.h"
#include "tests/app/ask/FakeAskAccount.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QDir>
#include <QQmlContext>

#include <gtest/gtest.h>

#include <cmath>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Exchange = AskController::Exchange;
using Phase = AskController::Send::Phase;

const Workspace::RunningApplication editor { 501, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };

Exchange answered(const QString& question, const QString& text,
    std::vector<AskAnswer::Source> sources = {}, QStringList queries = {}, bool written = false)
{
    Exchange e;
    e.question = question;
    AskAnswer a;
    a.text = text;
    a.sources = std::move(sources);
    a.searchQueries = std::move(queries);
    a.written = written;
    e.answer = a;
    return e;
}

Exchange offered(Phase phase, QString failure = {})
{
    Exchange e;
    e.question = QStringLiteral("Tell Sam I'm running late");
    GoThereController::Prepared prepared;
    prepared.chat = QStringLiteral("Sam Rivera");
    prepared.appName = QStringLiteral("Signal");
    prepared.kind = QStringLiteral("Group");
    prepared.text = QStringLiteral("Running about ten minutes late, sorry!");
    e.send = AskController::Send { prepared, prepared.text, phase, std::move(failure) };
    return e;
}

AskAnswer::Source web(const char* title, const char* url)
{
    return { QString::fromUtf8(title), QUrl(QString::fromUtf8(url)) };
}

// One phase of the panel: what the conversation holds, what must show and what must not.
struct Scene
{
    const char* name;
    std::function<void(AskController&)> prepare;
    QStringList shown;
    QStringList hidden;
    // An element's object name and what a screen reader reads for it.
    std::optional<std::pair<const char*, const char*>> spoken = {};
};

void PrintTo(const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

const Scene scenes[] = {
    { "empty", {}, { "statusTitle", "placeholder", "inputCapsule", "close" },
        { "actionRow", "subtitle", "thinkingLines" } },
    { "thinking",
        [](AskController& ask) {
            ask.captureTarget();
            ask.ask(QStringLiteral("When does the last train to Lyon leave?"));
        },
        { "thinkingLines", "stopAnswer", "subtitle", "questionBubble" },
        { "copyAnswer", "insertAnswer" } },
    { "answer",
        [](AskController& ask) {
            ask.captureTarget();
            ask.appendExchange(answered(QStringLiteral("When does the last train to Lyon leave?"),
                QStringLiteral("The last **TGV** leaves Paris Gare de Lyon at `21:59`:\n\n"
                               "- arrives at 23:56\n- seats from €29\n1. book early"),
                { web("SNCF Connect", "https://www.sncf-connect.com"),
                    web("Trainline", "https://www.thetrainline.com"),
                    web("Rome2Rio", "https://www.rome2rio.com"),
                    web("Seat61", "https://www.seat61.com") },
                { QStringLiteral("last train Paris Lyon"), QStringLiteral("TGV timetable") },
                true));
        },
        { "answerText", "sourceChip", "moreChip", "searchChip", "copyAnswer", "insertAnswer" },
        { "thinkingLines", "stopAnswer", "localSources" } },
    { "local-sources",
        [](AskController& ask) {
            ask.openMine({ LocalAsk::Kind::draft, LocalAsk::Kind::meeting });
            ask.appendExchange(answered(QStringLiteral("What did I decide about the offsite?"),
                QStringLiteral("You chose the lake house for the second week of June."),
                { web("Offsite notes", "lumavert-local://draft/1"),
                    web("Planning call", "lumavert-local://meeting/2"),
                    web("A page", "https://example.org"),
                    web("Budget", "lumavert-local://draft/3") }));
        },
        { "localSources", "localSource", "moreSources", "copyAnswer" }, { "webSources" } },
    { "right-to-left",
        [](AskController& ask) {
            ask.appendExchange(answered(QStringLiteral("מתי הרכבת האחרונה?"),
                QStringLiteral("הרכבת האחרונה יוצאת ב-23:10 מתחנת Tel Aviv Savidor.")));
        },
        { "answerText", "copyAnswer" }, {} },
    { "error",
        [](AskController& ask) {
            Exchange e;
            e.question = QStringLiteral("Summarise this page");
            e.error = QStringLiteral("You're offline. Check your connection and try again.");
            ask.appendExchange(e);
        },
        { "errorRow", "retry" }, { "actionRow", "thinkingLines" },
        std::pair { "errorText", "You're offline. Check your connection and try again." } },
    { "stopped",
        [](AskController& ask) {
            Exchange e;
            e.question = QStringLiteral("Summarise this page");
            e.stopped = true;
            ask.appendExchange(e);
        },
        { "stoppedRow", "stoppedRetry" }, { "thinkingLines" } },
    { "message-ready", [](AskController& ask) { ask.appendExchange(offered(Phase::ready)); },
        { "sendBlock", "editMessage", "dontSend", "sendMessage" }, { "messageEditor" } },
    { "message-editing", [](AskController& ask) { ask.appendExchange(offered(Phase::editing)); },
        { "messageEditor", "sendMessage" }, { "messageText" } },
    { "message-sent", [](AskController& ask) { ask.appendExchange(offered(Phase::sent)); },
        { "sent" }, { "editMessage" } },
    { "message-cancelled",
        [](AskController& ask) { ask.appendExchange(offered(Phase::cancelled)); }, { "notSent" },
        { "sendMessage" } },
    { "message-failed",
        [](AskController& ask) {
            ask.appendExchange(offered(Phase::failed,
                QStringLiteral(
                    "Sam Rivera's chat isn't open in Signal any more. Nothing was sent.")));
        },
        { "sendFailed", "copyMessage" }, { "sendMessage" } },
};

// A conversation in a scene's phase, its panel shown, over fakes.
struct OpenPanel
{
    explicit OpenPanel(const Scene& scene)
    {
        workspace->add(editor);
        workspace->setFrontmost(editor.processIdentifier);
        ask.setPanel(&panel);
        panel.setConversation(&ask);
        if (scene.prepare)
            scene.prepare(ask);
        panel.show();
    }
    AskController::Services services()
    {
        AskController::Services services;
        services.gemini = std::make_shared<test::FakeGemini>(clock);
        services.account = std::make_shared<test::FakeAskAccount>();
        services.workspace = workspace;
        services.clock = &clock;
        services.defaults = UserDefaults::standard();
        return services;
    }
    static QmlHarness harness()
    {
        return QmlHarness([](QQmlEngine& engine) { AskModule::prepare(engine); }, QSize(648, 300));
    }
    QQuickItem* load(QmlHarness& harness)
    {
        harness.engine().rootContext()->setContextProperty(QStringLiteral("thePanel"), &model);
        return harness.load(
            "import QtQuick\nimport Lumavert.Ask\nAskPanelView { panel: thePanel }\n");
    }

    FakeClock clock;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    AskController ask { services() };
    AskPanelController panel { std::make_unique<test::FakeSurfaceMaker>(), clock,
        std::make_shared<FakeDesktopAppearance>() };
    AskPanelModel model { ask, panel };
};

class AskPanelViewTest : public ::testing::TestWithParam<Scene>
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

TEST_P(AskPanelViewTest, drawsItsPhaseLightAndDarkWithoutWarnings)
{
    const Scene& scene = GetParam();
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(mode == AppearanceMode::light ? "light" : "dark");
        sharedStore().setAppearance(mode);
        OpenPanel open(scene);
        FakeClock& clock = open.clock;
        AskController& ask = open.ask;
        AskPanelController& panel = open.panel;
        AskPanelModel& model = open.model;

        auto harness = OpenPanel::harness();
        QQuickItem* view = open.load(harness);
        ASSERT_TRUE(view);
        // The window follows the height the view reports, as the real one does.
        QDeadlineTimer deadline(4000);
        while (!deadline.hasExpired()) {
            const QSize wanted(648, int(std::ceil(panel.motion()->target().height() + 88)));
            if (harness.window().size() != wanted)
                harness.window().resize(wanted);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (view->property("progress").toDouble() >= 1 && harness.find("content")
                && harness.find("content")->opacity() >= 1
                && std::abs(
                       view->property("drawnHeight").toDouble() - panel.motion()->card().height())
                    < 0.5)
                break;
        }
        harness.settle();
        // Nothing of the window behind shows through the header: no compositor here blurs it.
        auto* backing = harness.find(QStringLiteral("cardBacking"));
        ASSERT_TRUE(backing);
        EXPECT_TRUE(backing->isVisible());
        // The card's rim is the living one, and takes its fast layer exactly while it works.
        auto* rim = harness.find(QStringLiteral("floatingRim"));
        ASSERT_TRUE(rim);
        EXPECT_TRUE(rim->property("living").toBool());
        EXPECT_EQ(rim->property("fastLayer").toBool(), model.property("busy").toBool());
        for (const QString& name : scene.shown) {
            auto* item = harness.find(name);
            EXPECT_TRUE(item && item->isVisible()) << name.toStdString();
        }
        for (const QString& name : scene.hidden) {
            auto* item = harness.find(name);
            EXPECT_TRUE(!item || !item->isVisible()) << name.toStdString();
        }
        if (scene.spoken) {
            auto* item = harness.find(QString::fromLatin1(scene.spoken->first));
            QAccessibleInterface* accessible
                = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
            ASSERT_TRUE(accessible) << scene.spoken->first;
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(scene.spoken->second));
        }
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString file = QStringLiteral("%1/ask-%2-%3.png")
                                     .arg(shots, QString::fromLatin1(scene.name),
                                         mode == AppearanceMode::light ? QStringLiteral("light")
                                                                       : QStringLiteral("dark"));
            EXPECT_TRUE(harness.grab().save(file)) << file.toStdString();
        }
        ask.reset();
        clock.advance(5s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phases, AskPanelViewTest, ::testing::ValuesIn(scenes), [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// A panel open when the appearance flips (the one the shortcut shows again, too) takes the new
// one in each phase at rest.
TEST(AskPanelAppearance, aPanelOpenAtAnAppearanceChangeFollowsIt)
{
    const auto backend = test::freshDefaults();
    for (const Scene& scene : scenes) {
        const std::string name = scene.name;
        if (name != "empty" && name != "answer" && name != "error" && name != "message-ready")
            continue;
        SCOPED_TRACE(name);
        OpenPanel open(scene);
        expectFollowsAppearanceLive(
            &OpenPanel::harness, [&open](QmlHarness& h) { return open.load(h); });
        open.ask.reset();
        open.clock.advance(5s);
    }
    sharedStore().setAppearance(AppearanceMode::system);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

// The panel's own buttons answer a screen reader's press as a click does, a disabled one not.
TEST(AskPanelButtons, aScreenReadersPressClicksThePanelsButtons)
{
    sharedStore();
    auto harness
        = QmlHarness([](QQmlEngine& engine) { AskModule::prepare(engine); }, QSize(400, 200));
    QQuickItem* root = harness.load(R"(import QtQuick
import Lumavert.Ask
Column {
    property var clicked: []
    PillButton { objectName: "PillButton"; text: "Paste"; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    PlainRetry { objectName: "PlainRetry"; text: "Try again"; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
    PillButton { objectName: "Disabled"; text: "Copy"; enabled: false; onClicked: parent.clicked = parent.clicked.concat([objectName]) }
}
)");
    ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
    for (const char* name : { "PillButton", "PlainRetry", "Disabled" }) {
        QAccessibleInterface* accessible
            = QAccessible::queryAccessibleInterface(harness.find(QString::fromLatin1(name)));
        ASSERT_TRUE(accessible && accessible->actionInterface()) << name;
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        harness.settle();
    }
    EXPECT_EQ(
        root->property("clicked").toStringList().join(u' ').toStdString(), "PillButton PlainRetry");
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
