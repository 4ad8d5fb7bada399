#include "app/writing/WritingToolsController.h"
#include "app/writing/WritingToolsPanelModel.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/X11Workspace.h"
#include "tests/app/writing/desktop/DesktopWritingTools.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTimer>

#include <signal.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Answer = test::FakeGeminiServer::Answer;

const QByteArray generatePath = "/v1beta/models/gemini-3.5-flash-lite:generateContent";

// A word selected in a GTK entry over AT-SPI, the panel opened on it, a tool run against the
// fake Gemini server, and the result put back in place of the word.
TEST(WritingToolsDesktopTest, aToolReplacesTheWordSelectedInAGtkEntry)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(field.ask(QStringLiteral("set Say 👋 helo to all 0")), QStringLiteral("ok"));
    ASSERT_TRUE(field.focus());

    auto accessibility = std::make_shared<AtspiAccessibility>();
    auto workspace = std::make_shared<X11Workspace>();
    auto selection = std::make_shared<AtspiTextSelection>(workspace);
    std::optional<Accessibility::Element> entry;
    ASSERT_TRUE(test::spinUntil([&] {
        entry = accessibility->focusedElement(500ms);
        return entry && accessibility->processID(*entry, 500ms) == qint32(field.pid());
    }));
    // "helo", after an emoji of two UTF-16 units.
    ASSERT_TRUE(selection->select(*entry, { 7, 4 }, 500ms));
    ASSERT_EQ(accessibility->selectedRange(*entry, 500ms), (Accessibility::Range { 7, 4 }));

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    test::FakeGeminiServer server;
    server.enqueue(generatePath, Answer::json(200, test::generateAnswer(QStringLiteral("hello"))));
    std::vector<QString> notices;
    auto services
        = test::desktopWritingTools(accessibility, workspace, selection, server.endpoint());
    ASSERT_TRUE(services);
    WritingToolsController controller(*services);
    QObject::connect(&controller, &WritingToolsController::noticeRequested,
        [&](const QString& notice) { notices.push_back(notice); });

    controller.toggle();
    ASSERT_TRUE(test::spinUntil([&] { return controller.isVisible(); }));
    WritingToolsModel* model = controller.model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->workingText(), QStringLiteral("helo"));
    EXPECT_TRUE(model->selection().editable);
    // The panel takes the focus like any window.
    EXPECT_TRUE(test::spinUntil([&] { return controller.panel()->isActive(); }));

    model->choose(WritingTool::checkGrammar);
    ASSERT_TRUE(test::spinUntil([&] { return model->phaseName() == QLatin1String("result"); }))
        << model->failureMessage().toStdString();
    EXPECT_EQ(model->outcomeText(), QStringLiteral("hello"));
    ASSERT_EQ(server.requests(generatePath).size(), 1);
    EXPECT_TRUE(server.requests(generatePath)[0].body.contains("helo"));

    controller.panelModel()->replaceResult();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_TRUE(test::spinUntil(
        [&] { return accessibility->value(*entry, 500ms) == QStringLiteral("Say 👋 hello to all"); },
        10000))
        << accessibility->value(*entry, 500ms).value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_TRUE(notices.empty());
}

// A stopped process on the bus answers nothing: every call to it waits its whole time-out.
class StoppedProcess
{
public:
    explicit StoppedProcess(qint64 pid)
        : m_pid(pid)
    {
        ::kill(pid_t(m_pid), SIGSTOP);
    }
    ~StoppedProcess() { ::kill(pid_t(m_pid), SIGCONT); }

private:
    qint64 m_pid;
};

// The application in front stopped answering while it owns a selection: opening the panel
// over it never holds the main thread, and once the reading's deadline passes the panel shows
// and says nothing was read.
TEST(WritingToolsDesktopTest, aFrozenApplicationNeverHoldsTheMainThread)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(field.ask(QStringLiteral("set Say helo to all 0")), QStringLiteral("ok"));
    // The window manager may still be mapping the window.
    ASSERT_TRUE(test::spinUntil([&] { return field.focus(); }));

    auto accessibility = std::make_shared<AtspiAccessibility>();
    auto workspace = std::make_shared<X11Workspace>();
    auto selection = std::make_shared<AtspiTextSelection>(workspace);
    std::optional<Accessibility::Element> entry;
    ASSERT_TRUE(test::spinUntil([&] {
        entry = accessibility->focusedElement(500ms);
        return entry && accessibility->processID(*entry, 500ms) == qint32(field.pid());
    }));
    ASSERT_TRUE(selection->select(*entry, { 4, 4 }, 500ms));
    // Selected, so the entry owns the primary selection.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto primary = selection->primary(500ms);
        return primary && primary->ownerPID == qint32(field.pid());
    }));

    FakeClock clock;
    std::vector<QString> notices;
    auto services = test::desktopWritingTools(
        accessibility, workspace, selection, QUrl(QStringLiteral("http://127.0.0.1:9")), clock);
    ASSERT_TRUE(services);
    WritingToolsController controller(*services);
    QObject::connect(&controller, &WritingToolsController::noticeRequested,
        [&](const QString& notice) { notices.push_back(notice); });
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    std::optional<int> ticksWhenShown;
    QObject::connect(&controller, &WritingToolsController::panelChanged, [&] {
        if (controller.isVisible() && !ticksWhenShown)
            ticksWhenShown = ticks;
    });

    StoppedProcess stopped(field.pid());
    controller.toggle();
    EXPECT_FALSE(controller.isVisible()) << "the opening waited for the frozen application";
    const int ticksAtOpen = ticks;
    // The main thread goes on turning while the reading waits.
    test::spinUntil([&] { return ticks >= ticksAtOpen + 3 || controller.isVisible(); });
    clock.advance(WritingToolsController::readBudget);
    ASSERT_TRUE(test::spinUntil([&] { return controller.isVisible(); }, 10000));
    ASSERT_TRUE(ticksWhenShown);
    EXPECT_GT(*ticksWhenShown, ticksAtOpen);
    EXPECT_EQ(controller.model()->workingText(), QString());
    EXPECT_EQ(controller.panelModel()->contextForm(), QStringLiteral("empty"));
    EXPECT_TRUE(notices.empty());
    controller.close();
}

// A GTK window of another process with two entries, driven line by line.
class TwoEntries
{
public:
    TwoEntries()
        : m_helper(
            QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/app/writing/desktop/gtk_two_entries.py"), {})
    {
    }

    bool isReady() const { return m_helper.isReady(); }
    qint64 pid() const { return m_helper.pid(); }
    bool focusWindow() { return m_helper.focus(); }
    bool set(int entry, const QString& text, int position)
    {
        const QByteArray json = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return m_helper.ask(QStringLiteral("set %1 %2 %3")
                                .arg(entry)
                                .arg(QString::fromUtf8(json.mid(1, json.size() - 2)))
                                .arg(position))
            == QLatin1String("ok");
    }
    // Moves the focus as a click into the entry would.
    bool focus(int entry)
    {
        return m_helper.ask(QStringLiteral("focus %1").arg(entry)) == QLatin1String("ok");
    }
    QString text(int entry)
    {
        const auto array
            = QJsonDocument::fromJson(m_helper.ask(QStringLiteral("text %1").arg(entry)).toUtf8())
                  .array();
        return array.isEmpty() ? QStringLiteral("<none>") : array.first().toString();
    }

private:
    test::DesktopField m_helper;
};

struct MeanwhileCase
{
    const char* name;
    // What the user does in the application while the result is shown.
    std::function<bool(TwoEntries&)> meanwhile;
    QString first;
    QString second;
    std::vector<QString> notices;
};

void PrintTo(const MeanwhileCase& c, std::ostream* out)
{
    *out << c.name;
}

class WritingToolsMeanwhileTest : public ::testing::TestWithParam<MeanwhileCase>
{
};

const MeanwhileCase meanwhileCases[] = {
    { "theFieldChangedUnderTheSelection",
        [](TwoEntries& entries) {
            return entries.set(1, QStringLiteral("Oh, Say helo to all"), 0);
        },
        QStringLiteral("Oh, Say helo to all"), QStringLiteral("second field"),
        { WritingToolsLanding::paragraphChanged } },
    { "anotherFieldOfTheApplicationWasClicked",
        [](TwoEntries& entries) { return entries.focus(2); }, QStringLiteral("Say hello to all"),
        QStringLiteral("second field"), {} },
};

// The result goes where the selection was, or nowhere: never over the user's newer text, nor
// into the field the user went on to.
TEST_P(WritingToolsMeanwhileTest, theResultLandsOnlyOnTheTextItWasMadeFrom)
{
    const MeanwhileCase& c = GetParam();
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    TwoEntries entries;
    ASSERT_TRUE(entries.isReady());
    ASSERT_TRUE(entries.set(2, QStringLiteral("second field"), 6));
    ASSERT_TRUE(entries.set(1, QStringLiteral("Say helo to all"), 0));
    ASSERT_TRUE(entries.focus(1));
    ASSERT_TRUE(test::spinUntil([&] { return entries.focusWindow(); }));

    auto accessibility = std::make_shared<AtspiAccessibility>();
    auto workspace = std::make_shared<X11Workspace>();
    auto selection = std::make_shared<AtspiTextSelection>(workspace);
    std::optional<Accessibility::Element> first;
    ASSERT_TRUE(test::spinUntil([&] {
        first = accessibility->focusedElement(500ms);
        return first && accessibility->processID(*first, 500ms) == qint32(entries.pid());
    }));
    ASSERT_TRUE(selection->select(*first, { 4, 4 }, 500ms));

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    test::FakeGeminiServer server;
    server.enqueue(generatePath, Answer::json(200, test::generateAnswer(QStringLiteral("hello"))));
    std::vector<QString> notices;
    auto services
        = test::desktopWritingTools(accessibility, workspace, selection, server.endpoint());
    ASSERT_TRUE(services);
    WritingToolsController controller(*services);
    QObject::connect(&controller, &WritingToolsController::noticeRequested,
        [&](const QString& notice) { notices.push_back(notice); });
    controller.toggle();
    ASSERT_TRUE(test::spinUntil([&] { return controller.isVisible(); }));
    WritingToolsModel* model = controller.model();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->workingText(), QStringLiteral("helo"));
    model->choose(WritingTool::checkGrammar);
    // The answer comes over loopback from the fake server, late on a loaded machine.
    ASSERT_TRUE(
        test::spinUntil([&] { return model->phaseName() == QLatin1String("result"); }, 20000))
        << model->failureMessage().toStdString();

    ASSERT_TRUE(c.meanwhile(entries));
    controller.panelModel()->replaceResult();
    EXPECT_TRUE(
        test::spinUntil([&] { return entries.text(1) == c.first && notices == c.notices; }, 10000))
        << entries.text(1).toStdString() << " / " << notices.size() << " notices";
    // Nothing arrives late either.
    test::spinUntil([] { return false; }, 1000);
    EXPECT_EQ(entries.text(1), c.first);
    EXPECT_EQ(entries.text(2), c.second);
    EXPECT_EQ(notices, c.notices);
    if (!c.notices.empty()) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WritingToolsMeanwhileTest, ::testing::ValuesIn(meanwhileCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumavert
