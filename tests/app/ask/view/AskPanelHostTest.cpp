#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "app/ask/AskPanelModel.h"
#include "app/ask/AskPanelWindows.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "app/library/QuickDraftController.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/PanelEngine.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ask/AskPanelFakes.h"
#include "tests/app/library/MemoryDraftStore.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <utility>

namespace lumavert {
namespace {

class AskPanelHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedStore();
        backend = test::freshDefaults();
        auto maker = std::make_unique<test::FakeSurfaceMaker>();
        windows = maker.get();
        panel = std::make_unique<AskPanelController>(
            std::move(maker), clock, std::make_shared<FakeDesktopAppearance>());
        AskController::Services services;
        services.clock = &clock;
        ask = std::make_unique<AskController>(services);
        ask->setPanel(panel.get());
        panel->setConversation(ask.get());
        host.setGeometry(100, 80, 900, 600);
        host.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        panel.reset();
        ask.reset();
        clock.advance(std::chrono::seconds(1));
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    test::FakeSurfaceMaker* windows = nullptr;
    std::unique_ptr<AskPanelController> panel;
    std::unique_ptr<AskController> ask;
    QQuickWindow host;
};

TEST_F(AskPanelHostTest, aHostedPanelSitsInItsHostAndAHideFreesItFirst)
{
    panel->show();
    QCoreApplication::processEvents();
    panel->setHost(&host);
    EXPECT_TRUE(panel->motion()->hosted());
    EXPECT_EQ(windows->dims, 1);
    const QRectF hostFrame(host.frameGeometry());
    // The card's bottom 24 above the host's, the window's bottom a margin below that.
    EXPECT_DOUBLE_EQ(windows->made->current.bottom(), hostFrame.bottom() - 24 + 44);
    EXPECT_DOUBLE_EQ(windows->made->current.center().x(), hostFrame.center().x());

    // The same host again changes nothing: no dimming flicker, no placement.
    const size_t frames = windows->made->frames.size();
    panel->setHost(&host);
    EXPECT_EQ(windows->dims, 1);
    EXPECT_EQ(windows->made->frames.size(), frames);

    // A hidden host is no host for placement, though the panel stays hosted.
    host.hide();
    panel->place(false);
    EXPECT_DOUBLE_EQ(windows->made->current.bottom(), windows->made->area.bottom() - 64 + 44);
    EXPECT_TRUE(panel->motion()->hosted());
    host.show();
    QCoreApplication::processEvents();

    panel->hide();
    EXPECT_FALSE(panel->motion()->hosted());
    EXPECT_EQ(windows->dims, 2);
    EXPECT_DOUBLE_EQ(windows->made->current.bottom(), windows->made->area.bottom() - 64 + 44);
}

TEST_F(AskPanelHostTest, theDimmingTakesEveryClickAndALeftClickHidesThePanel)
{
    AskPanelWindows dimming;
    dimming.setController(panel.get());
    panel->show();
    QCoreApplication::processEvents();
    dimming.dim(&host, true);
    QQuickItem* dimmer = nullptr;
    for (QQuickItem* child : host.contentItem()->childItems())
        if (child->objectName() == QLatin1String("askDimmer"))
            dimmer = child;
    ASSERT_TRUE(dimmer);
    EXPECT_EQ(dimmer->size(), QSizeF(host.size()));

    // Scrolling is swallowed; the panel stays.
    const QPointF inside(450, 20);
    QWheelEvent wheel(inside, host.mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&host, &wheel);
    EXPECT_TRUE(panel->motion()->presented());

    QMouseEvent press(QEvent::MouseButtonPress, inside, host.mapToGlobal(inside), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &press);
    EXPECT_FALSE(panel->motion()->presented());

    dimming.dim(&host, false);
    for (QQuickItem* child : host.contentItem()->childItems())
        EXPECT_NE(child->objectName(), QLatin1String("askDimmer"));
}

// The dimming over the host takes the appearance chosen while it shows, as if made in it.
TEST_F(AskPanelHostTest, theDimmingFollowsAnAppearanceChangeWhileItShows)
{
    AskPanelWindows dimming;
    dimming.setController(panel.get());
    panel->show();
    QCoreApplication::processEvents();
    // The dimming's fades are run to their ends: what is read is the tint at rest.
    const auto shade = [&] {
        for (QQuickItem* child : host.contentItem()->childItems())
            for (auto* fade : child->findChildren<QPropertyAnimation*>())
                fade->setCurrentTime(fade->totalDuration());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return host.grabWindow().pixelColor(450, 300);
    };
    const std::pair<AppearanceMode, AppearanceMode> flips[]
        = { { AppearanceMode::light, AppearanceMode::dark },
              { AppearanceMode::dark, AppearanceMode::light } };
    for (const auto& [from, to] : flips) {
        sharedStore().setAppearance(to);
        dimming.dim(&host, true);
        const QColor made = shade();
        dimming.dim(&host, false);
        shade();

        sharedStore().setAppearance(from);
        dimming.dim(&host, true);
        const QColor before = shade();
        sharedStore().setAppearance(to);
        const QColor after = shade();
        dimming.dim(&host, false);
        shade();
        EXPECT_NE(before.name().toStdString(), made.name().toStdString());
        EXPECT_EQ(after.name().toStdString(), made.name().toStdString());
    }
    sharedStore().setAppearance(AppearanceMode::system);
}

QQuickWindow* shownPanelWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->title() == QLatin1String("Ask Lumavert") && window->isVisible())
            return qobject_cast<QQuickWindow*>(window);
    return nullptr;
}

// Shows the panel once, checks its one view is over the model, and lets the window go with it.
void showAndLetGo(AskPanelWindows& windows, const AskPanelModel& model)
{
    std::unique_ptr<AskPanelSurface> surface = windows.make();
    surface->setFrame(QRectF(100, 100, 648, 288));
    surface->orderFront();
    QQuickWindow* window = shownPanelWindow();
    ASSERT_TRUE(window);
    const QList<QQuickItem*> views = window->contentItem()->childItems();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.first()->property("panel").value<QObject*>(), &model);
    const QPointer<QQuickItem> view = views.first();
    surface->release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shownPanelWindow());
    EXPECT_TRUE(view.isNull());
}

// The view's engine outlives each window: every show after the last window was let go has a
// new view over the model, prepared ahead or not.
TEST_F(AskPanelHostTest, eachShowAfterAWindowWasLetGoHasANewViewOverTheModel)
{
    AskPanelModel model(*ask, *panel);
    for (const bool prepared : { true, false }) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        AskPanelWindows windows;
        windows.setModel(&model);
        if (prepared) {
            // Ahead of the show, nothing is on screen and nothing is kept but the loaded view.
            windows.prepare();
            windows.prepare();
            EXPECT_FALSE(shownPanelWindow());
            for (QWindow* window : QGuiApplication::topLevelWindows())
                EXPECT_NE(window->title(), QStringLiteral("Ask Lumavert"));
        }
        for (int show = 0; show < 3; ++show)
            showAndLetGo(windows, model);
    }
}

// The Ask panel and the quick draft load their views in one engine: each shows whichever comes
// first, and the Ask panel still does once the quick draft is gone for good.
TEST_F(AskPanelHostTest, theAskPanelAndTheQuickDraftShareOneEngineInEitherOrder)
{
    AskPanelModel model(*ask, *panel);
    for (const bool askFirst : { true, false }) {
        SCOPED_TRACE(askFirst ? "the Ask panel first" : "the quick draft first");
        PanelEngine engine;
        AskPanelWindows windows(&engine);
        windows.setModel(&model);
        DraftsModel drafts(std::make_shared<test::MemoryDraftStore>(), clock);
        DraftEditorRegistry editors;
        QuickDraftController::Services services;
        services.model = &drafts;
        services.editors = &editors;
        services.clock = &clock;
        services.defaults = std::make_shared<InMemoryUserDefaults>();
        services.engine = &engine;
        auto quickDraft = std::make_unique<QuickDraftController>(services);

        const auto showAsk = [&] { showAndLetGo(windows, model); };
        const auto showQuickDraft = [&] {
            quickDraft->show(std::nullopt, false, nullptr);
            ASSERT_TRUE(quickDraft->isShown());
            QCoreApplication::processEvents();
            QQuickItem* focused = quickDraft->window()->activeFocusItem();
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->objectName(), QStringLiteral("draftEditor"));
            quickDraft->putAway();
        };
        if (askFirst) {
            showAsk();
            showQuickDraft();
        } else {
            showQuickDraft();
            showAsk();
        }
        showQuickDraft();
        quickDraft.reset();
        showAsk();
    }
}

} // namespace
} // namespace lumavert
