#include "app/meetings/MeetingCards.h"
#include "app/meetings/MeetingTour.h"
#include "app/pill/RestingPill.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeAnnouncer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSystemSettingsPanes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Content = MeetingCardShowing::Content;
using Kind = Content::Kind;
using Warning = RecordingHealth::Warning;

struct FakePanel final : MeetingCardPanel
{
    bool visible = false;
    QSize size;
    std::optional<QPoint> position;
    int fronts = 0;
    std::vector<QRectF> others;

    bool isVisible() const override { return visible; }
    void setPanelSize(QSize s) override { size = s; }
    void moveTo(QPoint topLeft) override { position = topLeft; }
    void orderFront() override
    {
        visible = true;
        ++fronts;
    }
    void orderOut() override { visible = false; }
    std::vector<QRectF> takenByOthers() const override { return others; }
};

// Two screens side by side, the second with a panel at its top; the mouse on the first.
struct FakeDesktop final : MeetingCardDesktop
{
    PillPlacement::Desktop screens {
        { { QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040) },
            { QRectF(1920, 0, 1280, 800), QRectF(1920, 28, 1280, 772) } },
        0, QPointF(300, 300)
    };
    std::vector<Workspace::WindowInfo> shownWindows;
    std::optional<qint32> frontmost;
    FakePanel* panel = nullptr;
    int made = 0;

    PillPlacement::Desktop desktop() const override { return screens; }
    std::vector<Workspace::WindowInfo> windows() const override { return shownWindows; }
    std::optional<qint32> frontmostPid() const override { return frontmost; }
    std::unique_ptr<MeetingCardPanel> makePanel(MeetingCardController&) override
    {
        ++made;
        auto made = std::make_unique<FakePanel>();
        panel = made.get();
        return made;
    }
};

struct FakeActions final : MeetingCardActions
{
    std::vector<QString> calls;
    bool demo = false;
    bool watching = true;
    bool notepad = false;

    void startNotes() override { calls.push_back(QStringLiteral("startNotes")); }
    void stopNotes() override { calls.push_back(QStringLiteral("stopNotes")); }
    void keepRecording() override { calls.push_back(QStringLiteral("keepRecording")); }
    bool demoRunning() const override { return demo; }
    void startDemo() override { calls.push_back(QStringLiteral("startDemo")); }
    void finishTour() override { calls.push_back(QStringLiteral("finishTour")); }
    bool turnOnCaptions() override
    {
        calls.push_back(QStringLiteral("turnOnCaptions"));
        return watching;
    }
    bool notepadShown() const override { return notepad; }
};

Content contentOf(Kind kind)
{
    switch (kind) {
    case Kind::warning:
        return Content::warningCard(Warning::micDead);
    case Kind::ending:
        return Content::ending(QDateTime(QDate(2026, 3, 2), QTime(9, 31), Qt::UTC));
    case Kind::notesOn:
        return Content::notesOn();
    default:
        return Content::make(kind, QStringLiteral("Zoom"));
    }
}

class MeetingCardsTest : public ::testing::Test
{
protected:
    MeetingCardsTest()
    {
        test::freshDefaults();
        auto owned = std::make_unique<FakeDesktop>();
        desktop = owned.get();
        card = std::make_unique<MeetingCardController>(std::move(owned), clock);
        card->setActions(actions);
        NotificationCenter::defaultCenter().observe(
            RestingPill::actionNotification,
            [this](const QVariant& object) { posted.push_back(object.toString()); }, &context);
    }

    FakeClock clock;
    FakeDesktop* desktop = nullptr;
    std::shared_ptr<FakeActions> actions = std::make_shared<FakeActions>();
    std::unique_ptr<MeetingCardController> card;
    QObject context;
    std::vector<QString> posted;
};

constexpr Kind allKinds[] = { Kind::suggestion, Kind::upcoming, Kind::warning, Kind::ending,
    Kind::captions, Kind::tip, Kind::demo, Kind::notesOn };

// Which newcomer takes the place of the card on screen: strong cards (warning, ending) always;
// offers unless a strong card shows; light cards (tip, notes on) only over a light card.
TEST_F(MeetingCardsTest, ReplacementTableDecidesWhichCardMayTakeThePlace)
{
    const struct
    {
        Kind shown;
        std::vector<Kind> refused;
    } rows[] = {
        { Kind::warning,
            { Kind::suggestion, Kind::upcoming, Kind::captions, Kind::demo, Kind::tip,
                Kind::notesOn } },
        { Kind::ending,
            { Kind::suggestion, Kind::upcoming, Kind::captions, Kind::demo, Kind::tip,
                Kind::notesOn } },
        { Kind::suggestion, { Kind::tip, Kind::notesOn } },
        { Kind::upcoming, { Kind::tip, Kind::notesOn } },
        { Kind::captions, { Kind::tip, Kind::notesOn } },
        { Kind::demo, { Kind::tip, Kind::notesOn } },
        { Kind::tip, {} },
        { Kind::notesOn, {} },
    };
    for (const auto& row : rows) {
        for (Kind incoming : allKinds) {
            card->hide();
            card->show(contentOf(row.shown), 30);
            card->show(contentOf(incoming), std::nullopt);
            const bool refused
                = std::find(row.refused.begin(), row.refused.end(), incoming) != row.refused.end();
            const std::string where = MeetingCardController::kindName(row.shown).toStdString()
                + " then " + MeetingCardController::kindName(incoming).toStdString();
            EXPECT_EQ(card->content(), contentOf(refused ? row.shown : incoming)) << where;
            // A refused card leaves the shown card's hide in place; an accepted one ends it.
            clock.advance(30s);
            EXPECT_EQ(card->content().has_value(), !refused) << where;
        }
    }
    // One panel serves every card.
    EXPECT_EQ(desktop->made, 1);
}

TEST_F(MeetingCardsTest, NothingIsRefusedWhileThePanelIsOffScreen)
{
    card->show(Content::warningCard(Warning::noCallAudio), std::nullopt);
    // Hidden by the desktop, not by the controller: the content stays but shows nowhere.
    desktop->panel->visible = false;
    card->show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
    EXPECT_EQ(card->content(), Content::suggestion(QStringLiteral("Zoom")));
    EXPECT_TRUE(desktop->panel->visible);
}

TEST_F(MeetingCardsTest, AutomaticHidesFollowTheCardThatArmedThem)
{
    // notesOn over a tip: the tip's 5 s go, notesOn's 8 s count.
    card->show(Content::make(Kind::tip, QStringLiteral("Captions on in Zoom.")), 5);
    clock.advance(2s);
    card->show(Content::notesOn(), 8);
    clock.advance(6s);
    EXPECT_EQ(card->content(), Content::notesOn());
    clock.advance(2s);
    EXPECT_FALSE(card->content());
    EXPECT_FALSE(desktop->panel->visible);

    // A warning over notesOn stays until hidden.
    card->show(Content::notesOn(), 8);
    card->show(Content::warningCard(Warning::callAudioLost), std::nullopt);
    clock.advance(60s);
    EXPECT_EQ(card->content(), Content::warningCard(Warning::callAudioLost));

    // The same content again restarts its hide and fronts the panel again.
    card->hide();
    card->show(Content::make(Kind::tip, QStringLiteral("Tip")), 5);
    clock.advance(3s);
    const int fronts = desktop->panel->fronts;
    card->show(Content::make(Kind::tip, QStringLiteral("Tip")), 5);
    EXPECT_EQ(desktop->panel->fronts, fronts + 1);
    clock.advance(3s);
    EXPECT_TRUE(card->content());
    clock.advance(2s);
    EXPECT_FALSE(card->content());

    // A hide before its time disarms the timer: the next card keeps its own.
    card->show(Content::make(Kind::tip, QStringLiteral("Tip")), 5);
    card->hide();
    card->show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
    clock.advance(10s);
    EXPECT_TRUE(card->content());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(MeetingCardsTest, HideBeforeAnyCardOnlyClearsTheContent)
{
    card->hide();
    EXPECT_FALSE(card->content());
    EXPECT_EQ(desktop->made, 0);
    EXPECT_EQ(card->panel(), nullptr);
}

TEST_F(MeetingCardsTest, PanelSizeFollowsTheCard)
{
    const struct
    {
        Kind kind;
        int height;
    } cases[] = { { Kind::suggestion, 176 }, { Kind::upcoming, 176 }, { Kind::demo, 176 },
        { Kind::captions, 186 }, { Kind::warning, 64 }, { Kind::ending, 64 }, { Kind::tip, 64 },
        { Kind::notesOn, 64 } };
    for (const auto& c : cases) {
        card->hide();
        card->show(contentOf(c.kind), std::nullopt);
        EXPECT_EQ(desktop->panel->size, QSize(560, c.height))
            << MeetingCardController::kindName(c.kind).toStdString();
        EXPECT_EQ(card->panelHeight(), c.height);
    }
}

TEST_F(MeetingCardsTest, PlacedOnTheFrontWindowsScreenElseThePointersElseThePrimary)
{
    const qint32 pid = 4242;
    const Workspace::WindowInfo onSecond { pid, 0, QRectF(2100, 100, 800, 600) };
    const struct
    {
        const char* name;
        std::optional<qint32> frontmost;
        QPointF mouse;
        QPoint origin;
    } cases[] = {
        // Centred on the second screen's free area, 100 above its bottom, the mouse elsewhere.
        { "front window on the second screen", pid, QPointF(300, 300),
            QPoint(1920 + 640 - 280, 28 + 772 - 100 - 176) },
        { "no front window: the pointer's screen", std::nullopt, QPointF(2500, 400),
            QPoint(1920 + 640 - 280, 28 + 772 - 100 - 176) },
        { "pointer off every screen: the primary", std::nullopt, QPointF(-50, -50),
            QPoint(960 - 280, 1040 - 100 - 176) },
        { "front app's windows all elsewhere", 99, QPointF(300, 300),
            QPoint(960 - 280, 1040 - 100 - 176) },
    };
    desktop->shownWindows = { onSecond };
    for (const auto& c : cases) {
        desktop->frontmost = c.frontmost;
        desktop->screens.mouse = c.mouse;
        card->show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
        ASSERT_TRUE(desktop->panel->position) << c.name;
        EXPECT_EQ(*desktop->panel->position, c.origin) << c.name;
    }
    // With no screen at all the panel stays where it was.
    const QPoint last = *desktop->panel->position;
    desktop->screens = {};
    card->hide();
    card->show(Content::notesOn(), std::nullopt);
    EXPECT_EQ(*desktop->panel->position, last);
    EXPECT_EQ(desktop->panel->size, QSize(560, 64));
}

// The island at the bottom of the screen shows Stop when it opens under the pointer: no card,
// short or tall, lies on it. The island's top when open: the pill's panel 12 px above the free
// area's bottom, the island 24 px inside it and 66 px high. A card is drawn 11 px inside its
// panel's bottom edge.
TEST_F(MeetingCardsTest, NoCardLiesOnTheOpenMeetingIsland)
{
    const double freeBottom = 1040;
    const double islandTop = freeBottom - 12 - 24 - 66;
    for (const Kind kind : { Kind::warning, Kind::suggestion, Kind::captions }) {
        card->hide();
        card->show(contentOf(kind), std::nullopt);
        ASSERT_TRUE(desktop->panel->position);
        const double cardBottom
            = desktop->panel->position->y() + desktop->panel->size.height() - 11;
        EXPECT_LT(cardBottom, islandTop) << MeetingCardController::kindName(kind).toStdString();
    }
}

// An offer that comes while our other floating windows are open opens beside them, never over
// them, and still inside the screen's free area and above the island.
TEST_F(MeetingCardsTest, ACardOpensClearOfOurOtherFloatingWindows)
{
    const QRectF area(0, 0, 1920, 1040);
    const QPoint home(960 - 280, 1040 - 100 - 176);
    // The voice-message panel's window: 600 wide at the bottom centre, 64 + 30 above the bottom.
    const auto voicePanel = [](double cardHeight) {
        return QRectF(960 - 300, 1040 - 64 + 30 - cardHeight - 60, 600, cardHeight + 60);
    };
    const struct
    {
        const char* name;
        std::vector<QRectF> others;
    } cases[] = {
        { "a short voice-message panel", { voicePanel(180) } },
        { "a voice-message panel 70 % of the screen tall", { voicePanel(728) } },
        { "the notepad at the right edge and the voice-message panel",
            { QRectF(1344, 0, 576, 1040), voicePanel(300) } },
    };
    card->show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
    ASSERT_TRUE(desktop->panel->position);
    EXPECT_EQ(*desktop->panel->position, home) << "nothing else open";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->panel->others = c.others;
        card->hide();
        card->show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
        const QRectF frame(QPointF(*desktop->panel->position), QSizeF(desktop->panel->size));
        for (const QRectF& other : c.others)
            EXPECT_FALSE(frame.intersects(other)) << "over " << other.x() << "," << other.y();
        EXPECT_TRUE(area.contains(frame));
        EXPECT_LT(frame.bottom() - 11, 1040 - 12 - 24 - 66) << "on the island";
    }
}

TEST_F(MeetingCardsTest, CountdownCountsPartSecondsWholeAndStopsAtZero)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    const struct
    {
        qint64 leftMs;
        int shown;
    } cases[] = { { 9200, 10 }, { 9000, 9 }, { 8001, 9 }, { 500, 1 }, { 0, 0 }, { -3000, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingCardController::secondsLeft(now, now.addMSecs(c.leftMs)), c.shown)
            << c.leftMs;

    card->show(Content::ending(clock.now().addMSecs(9200)), std::nullopt);
    EXPECT_EQ(card->secondsLeft(), 10);
    clock.advance(1200ms);
    EXPECT_EQ(card->secondsLeft(), 8);
    clock.advance(20s);
    EXPECT_EQ(card->secondsLeft(), 0);
}

TEST_F(MeetingCardsTest, NamesFromOtherAppsShowOnOneLineWithoutControlsAndAtMost64Graphemes)
{
    const QString family = QStringLiteral("👨‍👩‍👧");
    const struct
    {
        Content content;
        QString shown;
    } cases[] = {
        { Content::suggestion(QStringLiteral("Zoom\nMeeting\u202E\u0007")),
            QStringLiteral("Zoom Meeting") },
        { Content::upcoming(family.repeated(70)), family.repeated(64) },
        { Content::make(Kind::demo, QStringLiteral("  Maya\t Lee ")), QStringLiteral("Maya Lee") },
        // Our own tips are shown as written.
        { Content::make(Kind::tip, QStringLiteral("Press CC in Zoom to use its captions.")),
            QStringLiteral("Press CC in Zoom to use its captions.") },
    };
    for (const auto& c : cases) {
        card->hide();
        card->show(c.content, std::nullopt);
        EXPECT_EQ(card->text(), c.shown);
        // The content itself stays as it came, so its sender can tell it apart.
        EXPECT_EQ(card->content(), c.content);
    }
}

// What each button does, over the card it belongs to.
TEST_F(MeetingCardsTest, ButtonsPostPillActionsOrAskTheMeetingSubsystems)
{
    using Press = void (MeetingCardController::*)();
    const struct
    {
        const char* name;
        Content content;
        Press press;
        std::vector<QString> posted;
        std::vector<QString> calls;
        bool stays;
    } cases[] = {
        // The suggestion's card goes when its suggestion clears, not by its buttons.
        { "suggestion take notes", Content::suggestion(QStringLiteral("Zoom")),
            &MeetingCardController::takeNotes, { QStringLiteral("startMeetingNotes") }, {}, true },
        { "suggestion not now", Content::suggestion(QStringLiteral("Zoom")),
            &MeetingCardController::notNow, { QStringLiteral("notNow") }, {}, true },
        { "suggestion mute", Content::suggestion(QStringLiteral("Zoom")),
            &MeetingCardController::muteApp, { QStringLiteral("muteSuggestedApp") }, {}, true },
        { "upcoming take notes", Content::upcoming(QStringLiteral("Standup")),
            &MeetingCardController::takeNotes, {}, { QStringLiteral("startNotes") }, false },
        { "upcoming not now", Content::upcoming(QStringLiteral("Standup")),
            &MeetingCardController::notNow, {}, {}, false },
        { "demo take notes", Content::make(Kind::demo, QStringLiteral("Maya")),
            &MeetingCardController::takeNotes, {}, { QStringLiteral("startDemo") }, false },
        { "demo not now", Content::make(Kind::demo, QStringLiteral("Maya")),
            &MeetingCardController::notNow, {}, { QStringLiteral("finishTour") }, false },
        { "ending keep recording", contentOf(Kind::ending), &MeetingCardController::keepRecording,
            {}, { QStringLiteral("keepRecording") }, true },
        { "ending stop now", contentOf(Kind::ending), &MeetingCardController::stopNow, {},
            { QStringLiteral("stopNotes") }, false },
        { "warning dismiss", contentOf(Kind::warning), &MeetingCardController::dismiss, {}, {},
            false },
        { "notes on add my notes", Content::notesOn(), &MeetingCardController::addMyNotes,
            { QStringLiteral("openMeetingNotes") }, {}, true },
        // A button of another card does nothing here.
        { "mute on an upcoming card", Content::upcoming(QStringLiteral("Standup")),
            &MeetingCardController::muteApp, {}, {}, true },
    };
    for (const auto& c : cases) {
        card->hide();
        posted.clear();
        actions->calls.clear();
        card->show(c.content, std::nullopt);
        (card.get()->*c.press)();
        EXPECT_EQ(posted, c.posted) << c.name;
        EXPECT_EQ(actions->calls, c.calls) << c.name;
        EXPECT_EQ(card->content().has_value(), c.stays) << c.name;
    }

    // While a demo runs the demo card's "Take notes" does nothing.
    actions->demo = true;
    actions->calls.clear();
    card->show(Content::make(Kind::demo, QStringLiteral("Maya")), std::nullopt);
    card->takeNotes();
    EXPECT_TRUE(actions->calls.empty());
    EXPECT_TRUE(card->content());
}

// With the guided tour, its demo card's buttons go to the tour, which runs the demo itself;
// every other button still reaches the meeting subsystems.
TEST_F(MeetingCardsTest, TheDemoCardsButtonsGoToTheTourThatAskedForIt)
{
    struct FakeTour final : MeetingTour
    {
        int pressed = 0;
        std::vector<bool> finished;
        bool running() const override { return true; }
        void start(TourScript::Language) override { }
        void takeNotesPressed() override { ++pressed; }
        void finish(bool completed) override { finished.push_back(completed); }
    } tour;
    card->setActions(MeetingCardActions::withTour(actions, tour));

    card->show(Content::make(Kind::demo, QStringLiteral("Maya")), std::nullopt);
    card->takeNotes();
    EXPECT_EQ(tour.pressed, 1);
    EXPECT_FALSE(card->content());
    card->show(Content::make(Kind::demo, QStringLiteral("Maya")), std::nullopt);
    card->notNow();
    EXPECT_EQ(tour.finished, std::vector<bool> { false });
    EXPECT_FALSE(card->content());
    EXPECT_TRUE(actions->calls.empty());

    card->show(Content::upcoming(QStringLiteral("Standup")), std::nullopt);
    card->takeNotes();
    EXPECT_EQ(actions->calls, std::vector<QString> { QStringLiteral("startNotes") });
}

TEST_F(MeetingCardsTest, CaptionsOfferStoresTheChoiceOnlyWhereTheCardSaysSo)
{
    const struct
    {
        const char* name;
        bool use;
        bool everyCall;
        MeetingCaptionsMode stored;
        std::vector<QString> calls;
    } cases[] = {
        { "use, this call only", true, false, MeetingCaptionsMode::ask,
            { QStringLiteral("turnOnCaptions") } },
        { "use, every call", true, true, MeetingCaptionsMode::always,
            { QStringLiteral("turnOnCaptions") } },
        { "not now", false, false, MeetingCaptionsMode::never, {} },
    };
    for (const auto& c : cases) {
        test::freshDefaults();
        actions->calls.clear();
        card->show(Content::make(Kind::captions, QStringLiteral("Zoom")), std::nullopt);
        if (c.use)
            card->useCaptions(c.everyCall);
        else
            card->notNow();
        EXPECT_EQ(SettingsStore().meetingCaptions(), c.stored) << c.name;
        EXPECT_EQ(actions->calls, c.calls) << c.name;
        EXPECT_FALSE(card->content()) << c.name;
    }
    // With no recording to ask, the choice is still stored and the card still goes.
    test::freshDefaults();
    actions->watching = false;
    card->show(Content::make(Kind::captions, QStringLiteral("Zoom")), std::nullopt);
    card->useCaptions(true);
    EXPECT_EQ(SettingsStore().meetingCaptions(), MeetingCaptionsMode::always);
    EXPECT_FALSE(card->content());
}

TEST_F(MeetingCardsTest, WarningSendsToSoundSettingsAndAnnouncesAtHighPriority)
{
    auto panes = std::make_shared<FakeSystemSettingsPanes>();
    SystemSettingsPanes::install(panes);
    auto announcer = std::make_shared<FakeAnnouncer>();
    Announcer::install(announcer);
    card->show(contentOf(Kind::warning), std::nullopt);
    card->openSoundSettings();
    EXPECT_EQ(panes->opened, std::vector { SystemSettingsPanes::Pane::microphone });
    EXPECT_TRUE(card->content());
    card->announce(QStringLiteral("Call ended. Meeting notes stop in 10 seconds."));
    ASSERT_EQ(announcer->announced.size(), 1u);
    EXPECT_EQ(announcer->announced.front().second, Announcer::Priority::high);
    SystemSettingsPanes::install(nullptr);
    Announcer::install(nullptr);
}

} // namespace
} // namespace lumavert
