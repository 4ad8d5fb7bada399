#include "app/ask/AskController.h"
#include "app/dictation/PreviousApp.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ask/AskFakes.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

constexpr qint32 ownPID = 900;
const Workspace::RunningApplication own { ownPID, QStringLiteral("ai.lumavert.mac"),
    QStringLiteral("Lumavert") };
const Workspace::RunningApplication editor { 501, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };

// The user clicks into the Ask panel's field, which takes the focus on X11: a spoken follow-up
// is still about the application the panel was opened over, and keeps the conversation.
TEST(AskFrontmostTest, whileThePanelHasTheFocusTheConversationStaysWithItsApplication)
{
    test::freshDefaults();
    FakeClock clock;
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->add(own);
    workspace->add(editor);
    workspace->setFrontmost(editor.processIdentifier);
    PreviousApp previous(workspace, ownPID, nullptr, own.bundleIdentifier);
    previous.startWatching();

    AskController::Services services;
    services.workspace = workspace;
    services.previousApp = &previous;
    services.clock = &clock;
    services.ownBundleID = own.bundleIdentifier;
    services.ownPID = ownPID;
    test::FakePanel panel;
    AskController controller(std::move(services), &panel);
    controller.captureTarget();
    panel.visible = true;
    AskController::Exchange exchange;
    exchange.question = QStringLiteral("What is this?");
    AskAnswer answer;
    answer.text = QStringLiteral("A letter.");
    exchange.answer = answer;
    controller.appendExchange(exchange);

    QWindow panelWindow;
    panelWindow.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    panelWindow.resize(300, 200);
    panelWindow.show();
    panelWindow.requestActivate();
    ASSERT_TRUE(test::spinUntil([&] { return QGuiApplication::focusWindow() == &panelWindow; }));
    workspace->setFrontmost(ownPID);

    EXPECT_TRUE(controller.agentConversation().has_value());
    controller.begin(QStringLiteral("/s/agent"));
    EXPECT_EQ(controller.exchangeCount(), 1);
    EXPECT_EQ(panel.detaches, 0);
    ASSERT_TRUE(controller.target());
    EXPECT_EQ(controller.target()->pid, editor.processIdentifier);
}

} // namespace
} // namespace lumavert
