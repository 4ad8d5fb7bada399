#include "app/shell/WindowHost.h"
#include "app/shell/HeapAtRest.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/UpdateCardController.h"
#include "app/shell/WeeklyReportWindowController.h"
#include "app/shell/WhatsNewWindowController.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/FakePauseControl.h"
#include "tests/support/TestSupport.h"

#include <QQuickWindow>
#include <QWidget>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// A closed window's memory goes back once, after everything it closed has settled; an item or
// widget inside a window hiding is no reason.
TEST(HeapAtRest, ReleasesOnceAfterItsWindowsHideAndNotForTheirInsides)
{
    int released = 0;
    HeapAtRest heap(0);
    QObject::connect(&heap, &HeapAtRest::released, [&] { ++released; });
    heap.watchWindows();
    QWindow first;
    QWindow second;
    QWidget panel;
    auto* inside = new QWidget(&panel);
    first.show();
    second.show();
    panel.show();
    test::spinUntil([] { return false; }, 50);
    released = 0;

    inside->hide();
    test::spinUntil([] { return false; }, 50);
    EXPECT_EQ(released, 0) << "a child widget hid";

    first.hide();
    second.hide();
    EXPECT_TRUE(test::spinUntil([&] { return released > 0; }));
    test::spinUntil([] { return false; }, 50);
    EXPECT_EQ(released, 1) << "two windows hid in one turn";
}

TEST(MainWindowController, ContentSizeFollowsTheScreenWithinItsCaps)
{
    const std::pair<std::optional<QSizeF>, QSizeF> cases[] = {
        { std::nullopt, { 1240, 810 } },
        { QSizeF(1280, 800), { 1177.6, 720 } },
        { QSizeF(2560, 1440), { 1240, 830 } },
    };
    for (const auto& [screen, expected] : cases) {
        const QSizeF size = MainWindowController::contentSize(screen);
        EXPECT_NEAR(size.width(), expected.width(), 1e-9);
        EXPECT_NEAR(size.height(), expected.height(), 1e-9);
    }
}

TEST(MainWindowController, AKeptSizeComesBackWithinTheMinimumAndTheScreen)
{
    const QSize screen(1280, 800);
    const std::tuple<std::optional<QString>, std::optional<QSize>, std::optional<QSize>> cases[] = {
        { std::nullopt, screen, std::nullopt },
        { QStringLiteral("10 20 1000 700"), screen, QSize(1000, 700) },
        { QStringLiteral("10 20 1000 700"), std::nullopt, QSize(1000, 700) },
        { QStringLiteral("0 0 300 200"), screen, QSize(860, 580) },
        { QStringLiteral("0 0 3000 2000"), screen, QSize(1280, 800) },
        // A screen smaller than the minimum still gets the minimum.
        { QStringLiteral("0 0 3000 2000"), QSize(800, 500), QSize(860, 580) },
        { QStringLiteral("0 0 1000"), screen, std::nullopt },
        { QStringLiteral("a b c d"), screen, std::nullopt },
        { QStringLiteral("0 0 -5 700"), screen, std::nullopt },
    };
    for (const auto& [frame, visible, expected] : cases)
        EXPECT_EQ(MainWindowController::keptSize(frame, visible), expected)
            << frame.value_or(QStringLiteral("none")).toStdString();
}

class Windows : public ::testing::Test
{
protected:
    void SetUp() override { sharedStore(); }
    void TearDown() override
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    WindowHost host;
    FakePauseControl pause;
};

// Warnings and errors logged while it lives.
class Warnings
{
public:
    Warnings() { m_previous = qInstallMessageHandler(&Warnings::collect); }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList list;
        return list;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

// At quit the controller goes with its window still open: the window goes first, so none of
// its bindings reads the model after it is gone.
TEST_F(Windows, TheMainWindowGoesBeforeItsModel)
{
    auto controller = std::make_unique<MainWindowController>(host, &pause);
    controller->show(MainSection::dictation);
    QPointer<QQuickWindow> window = controller->window();
    ASSERT_TRUE(window);
    settle();
    Warnings::lines().clear();
    {
        Warnings warnings;
        controller.reset();
        settle();
    }
    EXPECT_FALSE(window);
    EXPECT_EQ(host.openCount(), 0);
    EXPECT_EQ(Warnings::lines(), QStringList());
}

TEST_F(Windows, TheMainWindowIsMadeOnShowingAndDestroyedOnClosing)
{
    MainWindowController controller(host, &pause);
    EXPECT_FALSE(host.hasEngine());
    controller.show(MainSection::drafts);
    QPointer<QQuickWindow> window = controller.window();
    ASSERT_TRUE(window);
    // The taskbar names the application; the window's own header names the page.
    EXPECT_EQ(window->title(), QStringLiteral("Lumavert"));
    EXPECT_EQ(controller.model().title(), QStringLiteral("Drafts"));
    EXPECT_GE(window->minimumWidth(), 860);

    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MainSections::openSectionName), QStringLiteral("words"));
    EXPECT_EQ(controller.model().title(), QStringLiteral("Dictionary"));
    EXPECT_EQ(window->title(), QStringLiteral("Lumavert"));
    EXPECT_EQ(controller.window(), window.data());

    window->close();
    settle();
    EXPECT_FALSE(window);
    EXPECT_FALSE(controller.window());
    EXPECT_EQ(host.openCount(), 0);
    EXPECT_FALSE(host.hasEngine()) << "no view is held while no window is open";

    // A posted section opens it again, at that section; reopening keeps the last one.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MainSections::openSectionName), QStringLiteral("meetings"));
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.model().title(), QStringLiteral("Meetings"));
    controller.window()->close();
    settle();
    controller.show(controller.model().selection());
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.model().title(), QStringLiteral("Meetings"));
    controller.window()->close();
    settle();
}

TEST_F(Windows, TheMainWindowComesBackAtTheSizeItWasGiven)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    {
        MainWindowController controller(host, &pause, nullptr, defaults);
        controller.show(MainSection::dictation);
        ASSERT_TRUE(controller.window());
        controller.window()->resize(1010, 690);
        settle();
        controller.window()->close();
        settle();
    }
    const auto kept = defaults->string(MainWindowController::frameKey);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->endsWith(QStringLiteral(" 1010 690"))) << kept->toStdString();

    MainWindowController again(host, &pause, nullptr, defaults);
    again.show(MainSection::dictation);
    ASSERT_TRUE(again.window());
    EXPECT_EQ(again.window()->size(), QSize(1010, 690));
    again.window()->close();
    settle();
}

TEST_F(Windows, WhatsNewKeepsOneWindowAndClosesItFromTheView)
{
    int installs = 0;
    WhatsNewWindowController controller(host);
    QObject::connect(&controller, &WhatsNewWindowController::installRequested, [&] { ++installs; });
    controller.show({ QStringLiteral("2.4"), QStringLiteral("41"), {} }, false);
    QPointer<QQuickWindow> first = controller.window();
    ASSERT_TRUE(first);
    controller.show({ QStringLiteral("2.5"), QStringLiteral("42"), QStringLiteral("Notes") }, true);
    EXPECT_EQ(controller.window(), first.data());
    EXPECT_EQ(first->title(), QStringLiteral("What's new in Lumavert 2.5 (build 42)"));

    controller.model().install();
    settle();
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(first) << "installing closes the window first";
    EXPECT_FALSE(host.hasEngine());
}

TEST_F(Windows, TheWeeklyReportWindowOpensWithItsPage)
{
    WeeklyReportWindowController controller(host);
    controller.show(QStringLiteral("report-2026-12-14"), QStringLiteral("<h1>Week</h1>"));
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.window()->title(), QStringLiteral("Your week with Lumavert"));
    EXPECT_EQ(controller.model().html(), QStringLiteral("<h1>Week</h1>"));
    controller.window()->close();
    settle();
    EXPECT_FALSE(controller.window());
}

TEST_F(Windows, TheUpdateCardPanelLivesOnlyWhileACardIsUp)
{
    FakeClock clock;
    UpdateCardController cards(std::make_shared<InMemoryUserDefaults>(), clock, &host);
    cards.offerReady({ QStringLiteral("2.6"), QStringLiteral("43"), std::nullopt });
    ASSERT_TRUE(cards.content());
    EXPECT_EQ(host.openCount(), 1);
    cards.hide(false);
    settle();
    EXPECT_EQ(host.openCount(), 0);
    EXPECT_FALSE(host.hasEngine());
}

} // namespace
} // namespace lumavert
