#include "app/ask/AskPanelController.h"
#include "app/ask/AskController.h"
#include "app/ask/AskPanelPlacement.h"
#include "app/dictation/DraftAwareInserter.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "tests/app/ask/AskPanelFakes.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Placement = AskPanelPlacement::Result;

struct PlacementCase
{
    const char* name;
    double content;
    QRectF area;
    std::optional<QRectF> host;
    double margin;
    Placement expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

const QRectF screen { 0, 0, 1440, 900 };
const QRectF offset { 1440, 24, 1920, 1056 };

const PlacementCase placements[] = {
    // The floor: the card is 140 high, the window 228, its bottom margin 64 above the screen's.
    { "floor", 0, screen, std::nullopt, 44,
        { QRectF(720 - 324, 900 - 64 + 44 - 228, 648, 228), QSizeF(560, 140) } },
    { "content", 300, offset, std::nullopt, 44,
        { QRectF(1440 + 960 - 324, 24 + 1056 - 64 + 44 - 388, 648, 388), QSizeF(560, 300) } },
    // The ceiling: 70 % of the screen's height.
    { "tall", 5000, screen, std::nullopt, 44,
        { QRectF(396, 900 - 64 + 44 - (630 + 88), 648, 630 + 88), QSizeF(560, 630) } },
    // At the bottom of a host, capped at its height less 88.
    { "hosted", 5000, screen, QRectF(100, 50, 800, 600), 44,
        { QRectF(500 - 324, 650 - 24 + 44 - (512 + 88), 648, 600), QSizeF(560, 512) } },
    // The ceiling after the floor: a host shorter than 228 gives a card under 140.
    { "short host", 0, screen, QRectF(0, 0, 700, 200), 44,
        { QRectF(350 - 324, 200 - 24 + 44 - (112 + 88), 648, 200), QSizeF(560, 112) } },
    // Without a compositor the window is the card.
    { "no compositor", 200, screen, std::nullopt, 0,
        { QRectF(720 - 280, 900 - 64 - 200, 560, 200), QSizeF(560, 200) } },
    { "no screen", 0, QRectF(), std::nullopt, 44,
        { QRectF(720 - 324, 900 - 64 + 44 - 228, 648, 228), QSizeF(560, 140) } },
};

class AskPanelPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(AskPanelPlacementTest, placesTheCardAtTheBottomWithinItsFloorAndCeiling)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(AskPanelPlacement::place(c.content, c.area, c.host, c.margin), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AskPanelPlacementTest, ::testing::ValuesIn(placements), [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

class AskPanelControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = test::freshDefaults();
        auto maker = std::make_unique<test::FakeSurfaceMaker>();
        windows = maker.get();
        panel = std::make_unique<AskPanelController>(std::move(maker), clock, desktop);
        AskController::Services services;
        services.clock = &clock;
        ask = std::make_unique<AskController>(services);
        ask->setPanel(panel.get());
        panel->setConversation(ask.get());
    }
    void TearDown() override
    {
        panel.reset();
        ask.reset();
        QCoreApplication::sendPostedEvents();
    }

    test::FakeSurface& surface() { return *windows->made; }
    // The next turn of the main thread, where the open motion starts.
    static void nextTurn() { QCoreApplication::processEvents(); }
    void withAnExchange()
    {
        AskController::Exchange exchange;
        exchange.question = QStringLiteral("What is on my screen?");
        ask->appendExchange(exchange);
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    std::shared_ptr<FakeDesktopAppearance> desktop = std::make_shared<FakeDesktopAppearance>();
    test::FakeSurfaceMaker* windows = nullptr;
    std::unique_ptr<AskPanelController> panel;
    std::unique_ptr<AskController> ask;
};

TEST_F(AskPanelControllerTest, aShowPlacesAtOnceDrawsTheOrbFirstAndOpensOnTheNextTurn)
{
    panel->show();
    ASSERT_TRUE(windows->made);
    EXPECT_TRUE(surface().visible);
    EXPECT_TRUE(ask->escapeClaimed());
    EXPECT_EQ(surface().current.height(), 200 + 88);
    EXPECT_EQ(panel->motion()->card(), QSizeF(560, 200));
    EXPECT_EQ(panel->motion()->cardCurve().value(QStringLiteral("duration")).toInt(), 0);
    EXPECT_FALSE(panel->motion()->presented());
    nextTurn();
    EXPECT_TRUE(panel->motion()->presented());
    EXPECT_TRUE(panel->motion()->contentShown());

    // A second show re-places and brings it front, without the open motion again.
    ask->claimEscape(false);
    const int fronts = surface().fronts;
    const int placed = panel->placements();
    panel->show();
    nextTurn();
    EXPECT_EQ(surface().fronts, fronts + 1);
    EXPECT_EQ(panel->placements(), placed + 1);
    EXPECT_TRUE(ask->escapeClaimed());
    EXPECT_TRUE(panel->motion()->presented());
}

TEST_F(AskPanelControllerTest, aHideClosesThenOrdersOutAndResetsAfterTheMotion)
{
    panel->show();
    nextTurn();
    withAnExchange();
    panel->hide();
    EXPECT_FALSE(ask->escapeClaimed());
    EXPECT_FALSE(panel->motion()->presented());
    EXPECT_FALSE(panel->motion()->contentShown());
    clock.advance(319ms);
    EXPECT_TRUE(surface().visible);
    EXPECT_EQ(ask->exchangeCount(), 1);
    clock.advance(1ms);
    EXPECT_FALSE(surface().visible);
    EXPECT_EQ(surface().releases, 1);
    EXPECT_EQ(ask->exchangeCount(), 0);

    // Hidden already: the conversation is reset at once, with no motion.
    withAnExchange();
    panel->hide();
    EXPECT_EQ(ask->exchangeCount(), 0);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

// The marks over an answer's references go with every hide, at once: before the closing
// motion, and when the panel was not on screen.
TEST_F(AskPanelControllerTest, everyHideSaysSoBeforeItsClosingMotion)
{
    QSignalSpy hiding(panel.get(), &AskPanelController::hiding);
    QSignalSpy closed(panel.get(), &AskPanelController::closed);
    panel->show();
    nextTurn();
    EXPECT_EQ(hiding.size(), 0);
    panel->hide();
    EXPECT_EQ(hiding.size(), 1);
    EXPECT_EQ(closed.size(), 0);
    clock.advance(320ms);
    EXPECT_EQ(closed.size(), 1);
    panel->hide();
    EXPECT_EQ(hiding.size(), 2);
}

TEST_F(AskPanelControllerTest, aShowDuringTheClosingMotionKeepsThePanelAndItsConversation)
{
    panel->show();
    nextTurn();
    panel->hide();
    clock.advance(100ms);
    withAnExchange();
    panel->show();
    nextTurn();
    clock.advance(1s);
    EXPECT_TRUE(surface().visible);
    EXPECT_EQ(surface().releases, 0);
    EXPECT_EQ(ask->exchangeCount(), 1);
    EXPECT_TRUE(panel->motion()->presented());
    EXPECT_TRUE(ask->escapeClaimed());
}

TEST_F(AskPanelControllerTest, aPlacementAskedForDuringOneRunsOnceAfterIt)
{
    panel->show();
    nextTurn();
    int asked = 0;
    // The view lays out inside the frame change and reports twice.
    surface().onFrame = [&] {
        if (asked++ < 1) {
            panel->place(false);
            panel->place(false);
        }
    };
    const int before = panel->placements();
    panel->place(false);
    EXPECT_EQ(panel->placements(), before + 2);
}

TEST_F(AskPanelControllerTest, theWindowGrowsBeforeTheCardAndShrinksAfterIt)
{
    panel->show();
    nextTurn();
    panel->reportContentHeight(400);
    // Growing: the window at once, the card by its spring.
    EXPECT_EQ(surface().current.height(), 400 + 88);
    EXPECT_EQ(panel->motion()->card(), QSizeF(560, 400));
    EXPECT_GT(panel->motion()->cardCurve().value(QStringLiteral("duration")).toInt(), 0);

    // Shrinking: the card first, the window once the card has.
    panel->reportContentHeight(250);
    EXPECT_EQ(panel->motion()->card(), QSizeF(560, 250));
    EXPECT_EQ(surface().current.height(), 400 + 88);
    clock.advance(AskPanelController::shrinkSettle);
    EXPECT_EQ(surface().current.height(), 250 + 88);

    // A growth before a shrink has settled wins: the late settle does nothing.
    panel->reportContentHeight(180);
    clock.advance(100ms);
    panel->reportContentHeight(500);
    clock.advance(1s);
    EXPECT_EQ(surface().current.height(), 500 + 88);
    EXPECT_EQ(panel->motion()->card(), QSizeF(560, 500));

    // Within a point nothing moves.
    const size_t frames = surface().frames.size();
    panel->reportContentHeight(500.8);
    EXPECT_EQ(surface().frames.size(), frames);
}

TEST_F(AskPanelControllerTest, withReduceMotionPlacementsAreAtOnceAndTheMotionsShort)
{
    AppearanceFacts facts;
    facts.reduceMotion = true;
    desktop->setFacts(facts);
    panel->show();
    nextTurn();
    EXPECT_EQ(panel->motion()->presentedCurve().value(QStringLiteral("duration")).toInt(), 200);
    EXPECT_EQ(panel->motion()->contentCurve().value(QStringLiteral("delay")).toInt(), 0);
    panel->reportContentHeight(200);
    panel->reportContentHeight(420);
    EXPECT_EQ(surface().current.height(), 420 + 88);
    EXPECT_EQ(panel->motion()->cardCurve().value(QStringLiteral("duration")).toInt(), 0);
    panel->reportContentHeight(150);
    EXPECT_EQ(surface().current.height(), 150 + 88);
    panel->hide();
    // The content still fades out in 0.12 s.
    EXPECT_EQ(panel->motion()->contentCurve().value(QStringLiteral("duration")).toInt(), 120);
    EXPECT_EQ(panel->motion()->presentedCurve().value(QStringLiteral("duration")).toInt(), 200);
    clock.advance(1s);
}

TEST_F(AskPanelControllerTest, theFieldTakesDictationOnlyWhileOnScreenAndTypedIn)
{
    EXPECT_FALSE(panel->takesTyping());
    panel->show();
    nextTurn();
    EXPECT_FALSE(panel->takesTyping());
    surface().typing = true;
    EXPECT_TRUE(panel->takesTyping());
    panel->type(QStringLiteral("and tomorrow?"));
    EXPECT_EQ(surface().typed, QStringList { QStringLiteral("and tomorrow?") });
    panel->orderOut();
    EXPECT_FALSE(panel->takesTyping());
}

TEST_F(AskPanelControllerTest, dictationGoesIntoTheFieldWhileTypedInElseToTheApplication)
{
    auto fallback = std::make_shared<test::FakeInserter>();
    DraftAwareInserter inserter(fallback);
    std::shared_ptr<AskPanelController> shared(panel.release());
    inserter.addInAppField(shared);
    shared->show();
    nextTurn();
    const auto insert = [&](const QString& text) {
        std::optional<InsertionOutcome> outcome;
        [](DraftAwareInserter& to, QString words,
            std::optional<InsertionOutcome>& out) -> QCoro::Task<> {
            out = co_await to.insert(std::move(words), DictationContext());
        }(inserter, text, outcome);
        return outcome;
    };
    EXPECT_EQ(insert(QStringLiteral("to the editor")), InsertionOutcome::inserted);
    EXPECT_EQ(fallback->calls.size(), 1u);
    surface().typing = true;
    EXPECT_EQ(insert(QStringLiteral("into the panel")), InsertionOutcome::inserted);
    EXPECT_EQ(fallback->calls.size(), 1u);
    EXPECT_EQ(surface().typed, QStringList { QStringLiteral("into the panel") });
    // A panel gone leaves the application's field to the fallback.
    shared.reset();
    EXPECT_EQ(insert(QStringLiteral("after")), InsertionOutcome::inserted);
    EXPECT_EQ(fallback->calls.size(), 2u);
}

} // namespace
} // namespace lumavert
