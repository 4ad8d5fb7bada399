#include "app/writing/WritingToolsController.h"
#include "app/writing/WritingToolsPanelModel.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/X11Workspace.h"
#include "tests/app/writing/desktop/DesktopWritingTools.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QNetworkProxy>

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
    auto services = test::desktopWritingTools(
        accessibility, workspace, selection, server.endpoint(), notices);
    ASSERT_TRUE(services);
    WritingToolsController controller(*services);
    controller.showNotice = [&](const QString& notice) { notices.push_back(notice); };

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

} // namespace
} // namespace lumavert
