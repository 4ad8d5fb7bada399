#include "app/transcribe/VoiceMessagePanelController.h"

#include "app/transcribe/VoiceMessagePanelModel.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/OffScreenClocks.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

namespace Placement = VoiceMessagePanelPlacement;

class FakePanelDesktop final : public VoiceMessagePanelController::Desktop
{
public:
    FakePanelDesktop(QPointF& pointer, bool composited)
        : m_pointer(pointer)
        , m_composited(composited)
    {
    }
    std::vector<Placement::Screen> screens() const override
    {
        return { { QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040) },
            { QRectF(1920, 0, 1280, 800), QRectF(1920, 0, 1280, 800) } };
    }
    QPointF pointer() const override { return m_pointer; }
    std::optional<QRectF> primaryArea() const override { return QRectF(0, 0, 1920, 1040); }
    bool composited() const override { return m_composited; }
    std::vector<QRectF> takenBesides(const QWindow*) const override { return taken; }

    std::vector<QRectF> taken;

private:
    QPointF& m_pointer;
    bool m_composited;
};

class VoiceMessagePanelControllerTest : public ::testing::Test
{
protected:
    std::unique_ptr<VoiceMessagePanelController> make(bool composited)
    {
        sharedStore();
        auto owned = std::make_unique<FakePanelDesktop>(pointer, composited);
        desktop = owned.get();
        return std::make_unique<VoiceMessagePanelController>(model, std::move(owned));
    }
    static void spin()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    QPointF pointer { 2500, 300 };
    VoiceMessagePanelModel model;
    FakePanelDesktop* desktop = nullptr;
};

TEST_F(VoiceMessagePanelControllerTest, ShowsOneWindowAtTheBottomCentreOfThePointersScreen)
{
    auto panel = make(true);
    panel->place();
    EXPECT_EQ(panel->panel(), nullptr) << "placing makes no window";

    panel->show();
    ASSERT_NE(panel->panel(), nullptr);
    QWindow* window = panel->panel();
    EXPECT_TRUE(panel->isVisible());
    // The card 540 wide, at least 180 high, 64 above the second screen's bottom, in a 30 margin.
    const double card = panel->cardHeight();
    EXPECT_GE(card, 180);
    EXPECT_EQ(window->geometry(),
        QRect(1920 + 640 - 300, int(800 - 64 - card - 30), 600, int(card + 60)));
    EXPECT_EQ(window->objectName(), "ai.lumavert.overlay");

    pointer = QPointF(100, 100);
    window->setPosition(400, 20);
    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    EXPECT_EQ(panel->panel(), window) << "the same window comes back";
    EXPECT_EQ(window->x() + window->width() / 2, 960);
    EXPECT_EQ(window->geometry().bottom() + 1, int(1040 - 64 + 30));
}

// Prepared at a quiet moment, with and without a compositor: the window and its view are made
// while hidden, nothing on screen, nothing ticking, no Escape or focus taken; the
// show brings up that same window and view at the panel's place, and preparing again, shown or
// hidden, makes nothing new.
TEST_F(VoiceMessagePanelControllerTest, APreparedPanelIsTheOneTheShowBringsUp)
{
    for (const bool composited : { true, false }) {
        SCOPED_TRACE(composited ? "composited" : "no compositor");
        auto panel = make(composited);
        panel->prepare();
        auto* window = qobject_cast<QQuickWindow*>(panel->panel());
        ASSERT_NE(window, nullptr);
        QQuickItem* view = panel->view();
        ASSERT_NE(view, nullptr);
        spin();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(panel->claimsEscape());
        EXPECT_NE(window->handle(), nullptr) << "its platform window made";
        EXPECT_EQ(window->activeFocusItem(), nullptr);
        EXPECT_EQ(test::runningClocks(*window), "");
        const QRect preparedAt = window->geometry();

        panel->prepare();
        EXPECT_EQ(panel->panel(), window);
        panel->show();
        spin();
        EXPECT_EQ(panel->panel(), window);
        EXPECT_EQ(panel->view(), view);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->claimsEscape());
        EXPECT_EQ(window->geometry(), preparedAt) << "prepared where it shows";
        panel->prepare();
        EXPECT_EQ(panel->view(), view);
        EXPECT_TRUE(panel->isVisible());

        // Work under way turns the card's rim and its spinner while it is seen; once it is put
        // away, what was moving ends (a fade at most finishes) and nothing ticks on.
        VoiceMessagePanelState summarizing;
        summarizing.summary.state = PanelWork::Case::working;
        model.setState(summarizing);
        spin();
        EXPECT_NE(test::runningClocks(*window), "");
        panel->orderOut();
        EXPECT_FALSE(window->isVisible());
        test::spinUntil([&] { return test::runningClocks(*window).empty(); }, 2000);
        EXPECT_EQ(test::runningClocks(*window), "");
        model.setState({});
    }
}

TEST_F(VoiceMessagePanelControllerTest, ContentHeightsResizeTheCardWithinItsBounds)
{
    auto panel = make(true);
    panel->show();
    model.reportHeights(600, 90);
    EXPECT_DOUBLE_EQ(panel->contentHeight(), 742);
    EXPECT_DOUBLE_EQ(panel->cardHeight(), 560) << "70 % of the 800-point screen";

    model.reportHeights(200, 60);
    EXPECT_DOUBLE_EQ(panel->contentHeight(), 312);
    EXPECT_DOUBLE_EQ(panel->cardHeight(), 312);
    EXPECT_EQ(panel->panel()->height(), 372);

    model.reportHeights(200.6, 60.2);
    EXPECT_DOUBLE_EQ(panel->contentHeight(), 312) << "a settling measurement is ignored";

    model.reportHeights(0, 0);
    EXPECT_DOUBLE_EQ(panel->cardHeight(), 180);
    EXPECT_EQ(panel->panel()->height(), 240);
}

// A meeting card already up at the bottom centre keeps its place: the panel opens above it, and
// when the panel grows past it, beside it.
TEST_F(VoiceMessagePanelControllerTest, OpensClearOfOurOtherFloatingWindows)
{
    pointer = QPointF(100, 100);
    const QRectF meetingCard(960 - 280, 1040 - 100 - 176, 560, 176);
    auto panel = make(true);
    desktop->taken = { meetingCard };
    panel->show();
    const QRectF window(panel->panel()->geometry());
    EXPECT_FALSE(window.intersects(meetingCard));
    EXPECT_EQ(window.bottom(), meetingCard.top() - 8) << "just above the card";

    model.reportHeights(600, 90);
    const QRectF grown(panel->panel()->geometry());
    EXPECT_FALSE(grown.intersects(meetingCard));
    EXPECT_TRUE(QRectF(0, 0, 1920, 1040).adjusted(-30, -30, 30, 30).contains(grown));
}

// The panel is shown without the focus, so Escape reaches it only through the claim: held while
// it is on screen, and a press closes only a panel that is there.
TEST_F(VoiceMessagePanelControllerTest, EscapeClosesThePanelOnlyWhileItIsOnScreen)
{
    auto panel = make(true);
    std::vector<bool> claims;
    QObject::connect(panel.get(), &VoiceMessagePanelController::escapeClaimChanged,
        [&claims](bool claimed) { claims.push_back(claimed); });
    int closes = 0;
    QObject::connect(&model, &VoiceMessagePanelModel::closeRequested, [&closes] { ++closes; });

    panel->escapePressed();
    EXPECT_EQ(closes, 0) << "before any showing";
    panel->show();
    EXPECT_TRUE(panel->claimsEscape());
    panel->escapePressed();
    EXPECT_EQ(closes, 1);
    panel->orderOut();
    EXPECT_FALSE(panel->claimsEscape());
    panel->escapePressed();
    EXPECT_EQ(closes, 1) << "hidden";
    panel->show();
    panel->show();
    EXPECT_EQ(claims, (std::vector<bool> { true, false, true }));
}

TEST_F(VoiceMessagePanelControllerTest, WithoutACompositorTheWindowIsTheCard)
{
    auto panel = make(false);
    panel->show();
    spin();
    EXPECT_EQ(panel->margin(), 0);
    EXPECT_EQ(panel->panel()->geometry(), QRect(1920 + 640 - 270, 800 - 64 - 180, 540, 180));
    ASSERT_NE(panel->view(), nullptr);
    EXPECT_EQ(panel->view()->width(), 540);
}

} // namespace
} // namespace lumavert
