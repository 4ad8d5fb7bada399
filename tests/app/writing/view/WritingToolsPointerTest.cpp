#include "app/writing/WritingToolsController.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/writing/FakeWritingEngine.h"
#include "tests/app/writing/ReadyCapture.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

constexpr qint32 editorPID = 100;

// Opening with nothing selected: the text under the pointer stands in for a selection.
class WritingToolsPointerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = test::freshDefaults();
        workspace->add({ editorPID, QStringLiteral("org.gnome.gedit"), QStringLiteral("Editor") });
        workspace->setFrontmost(editorPID);
        captured.text = QStringLiteral(" \n ");
        captured.appPID = editorPID;
        captured.editable = true;

        target.text = QStringLiteral("Second one is here.");
        target.element = { QStringLiteral(":1.7"), QStringLiteral("/text") };
        target.pid = editorPID;
        target.bundleID = QStringLiteral("org.gnome.gedit");
        target.appName = QStringLiteral("Editor");
        target.anchor = QRectF(100, 140, 190, 20);

        WritingToolsController::Services services;
        services.model.engine = engine;
        services.landing = { tree, workspace, selection, pasteboard, inserter, &clock };
        services.capture = test::readyCapture([this] { return captured; });
        services.pointer = [this](double budget) { return pointer(budget); };
        services.ownPID = 4242;
        controller = std::make_unique<WritingToolsController>(services);
    }
    void TearDown() override
    {
        controller.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents();
        }
    }

    QCoro::Task<std::optional<PointerTarget>> pointer(double budget)
    {
        budgets.push_back(budget);
        co_return answer;
    }

    void open()
    {
        controller->show();
        test::spinUntil([this] { return controller->isVisible(); }, 2000);
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    std::shared_ptr<test::FakeWritingEngine> engine
        = std::make_shared<test::FakeWritingEngine>(clock);
    std::shared_ptr<FakeAccessibility> tree = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeTextSelection> selection = std::make_shared<FakeTextSelection>(tree);
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<test::FakeInserter> inserter = std::make_shared<test::FakeInserter>();
    CapturedSelection captured;
    PointerTarget target;
    std::optional<PointerTarget> answer;
    std::vector<double> budgets;
    std::unique_ptr<WritingToolsController> controller;
};

TEST_F(WritingToolsPointerTest, theParagraphUnderThePointerOpensWithTheCaptureBehindIt)
{
    struct Case
    {
        const char* name;
        std::optional<Accessibility::Range> range;
        const char* mode;
    };
    const Case cases[] = {
        { "editable", Accessibility::Range { 23, 19 }, "editable" },
        { "read-only", std::nullopt, "read-only" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.range = c.range;
        answer = target;
        budgets.clear();
        test::LogLines log;
        open();
        ASSERT_TRUE(controller->isVisible());
        const CapturedSelection& shown = controller->model()->selection();
        EXPECT_EQ(shown, CapturedSelection::pointer(target));
        EXPECT_EQ(shown.editable, c.range.has_value());
        EXPECT_EQ(controller->model()->withoutPointer(), captured);
        EXPECT_EQ(budgets, std::vector<double> { WritingToolsController::pointerBudget });
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("writing tools: paragraph under the pointer (19 chars, %1)")
                .arg(QLatin1String(c.mode))))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        controller->close();
    }
}

TEST_F(WritingToolsPointerTest, nothingUnderThePointerOpensOnTheEmptyCapture)
{
    open();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->model()->selection(), captured);
    EXPECT_FALSE(controller->model()->withoutPointer());
    EXPECT_EQ(budgets.size(), 1u);
}

TEST_F(WritingToolsPointerTest, aSelectionIsNeverTradedForThePointer)
{
    captured.text = QStringLiteral("  Hello wrld  ");
    answer = target;
    open();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->model()->selection(), captured);
    EXPECT_TRUE(budgets.empty());
}

} // namespace
} // namespace lumavert
