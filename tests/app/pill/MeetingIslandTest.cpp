#include "app/pill/MeetingIsland.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/RestingPill.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class MeetingIslandTest : public testing::Test
{
protected:
    MeetingIslandTest()
    {
        id = NotificationCenter::defaultCenter().observe(RestingPill::actionNotification,
            [this](const QVariant& object) { actions << object.toString(); });
    }
    ~MeetingIslandTest() override { NotificationCenter::defaultCenter().remove(id); }

    FakeClock clock;
    QStringList actions;
    NotificationCenter::ObserverId id {};
};

TEST(MeetingIslandTimeText, MinutesUnderAnHourThenHours)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0, "0:00" },
        { -5, "0:00" },
        { 59.9, "0:59" },
        { 65, "1:05" },
        { 3599, "59:59" },
        { 3600, "1:00:00" },
        { 45600, "12:40:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingIsland::timeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(MeetingIslandTest, CountsUpEverySecondFromTheRecordingsStart)
{
    MeetingIsland island(clock, clock.now().addSecs(-65).addMSecs(-400));
    EXPECT_EQ(island.elapsedText(), QStringLiteral("1:05"));
    QSignalSpy changes(&island, &MeetingIsland::changed);
    clock.advance(599ms);
    EXPECT_EQ(changes.size(), 0);
    clock.advance(1ms);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(island.elapsedText(), QStringLiteral("1:06"));
    clock.advance(1s);
    EXPECT_EQ(island.elapsedText(), QStringLiteral("1:07"));
    EXPECT_EQ(island.accessibilityLabel(), QStringLiteral("Taking meeting notes, 1:07"));
    // A start in the future reads 0:00.
    MeetingIsland early(clock, clock.now().addSecs(30));
    EXPECT_EQ(early.elapsedText(), QStringLiteral("0:00"));
}

TEST_F(MeetingIslandTest, OpensWhenThePointerRestsAndClosesAfterItLeaves)
{
    MeetingIsland island(clock, clock.now());
    island.pointerEntered();
    clock.advance(MeetingIsland::openDelay - 1ms);
    EXPECT_FALSE(island.isOpen());
    // Passing over it quickly leaves it collapsed.
    island.pointerExited();
    clock.advance(1s);
    EXPECT_FALSE(island.isOpen());

    island.pointerEntered();
    clock.advance(MeetingIsland::openDelay);
    EXPECT_TRUE(island.isOpen());
    // Out and back within the close delay: no flicker.
    island.pointerExited();
    clock.advance(MeetingIsland::closeDelay - 1ms);
    island.pointerEntered();
    clock.advance(1s);
    EXPECT_TRUE(island.isOpen());
    island.pointerExited();
    clock.advance(MeetingIsland::closeDelay);
    EXPECT_FALSE(island.isOpen());
}

TEST_F(MeetingIslandTest, StoppingTakesASecondPressWithinTheWindow)
{
    MeetingIsland island(clock, clock.now());
    EXPECT_EQ(island.stopTitle(), QStringLiteral("Stop notes"));
    island.stopPressed();
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(island.confirmingStop());
    EXPECT_EQ(island.stopTitle(), QStringLiteral("Stop now?"));
    // Left alone, the question goes away and a press starts over.
    clock.advance(MeetingIsland::confirmWindow);
    EXPECT_FALSE(island.confirmingStop());
    island.stopPressed();
    EXPECT_TRUE(actions.isEmpty());
    clock.advance(1s);
    island.stopPressed();
    EXPECT_EQ(actions, QStringList { QStringLiteral("stopMeetingNotes") });
    EXPECT_FALSE(island.confirmingStop());

    island.notesPressed();
    EXPECT_EQ(actions.last(), QStringLiteral("openMeetingNotes"));
    EXPECT_EQ(island.notesTitle(), QStringLiteral("Add my notes"));
}

TEST_F(MeetingIslandTest, LeavingTheIslandDropsAnUnconfirmedStop)
{
    MeetingIsland island(clock, clock.now());
    island.pointerEntered();
    clock.advance(MeetingIsland::openDelay);
    island.stopPressed();
    island.pointerExited();
    clock.advance(MeetingIsland::closeDelay);
    EXPECT_FALSE(island.confirmingStop());
    island.stopPressed();
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(MeetingIslandTest, TheCallOfferPostsOnlyRealActions)
{
    PillModel model;
    PillViewModel viewModel(model, clock);
    for (const char* raw : { "startMeetingNotes", "notNow", "muteSuggestedApp", "Start", "" })
        viewModel.pressOffer(QString::fromLatin1(raw));
    EXPECT_EQ(actions,
        (QStringList { QStringLiteral("startMeetingNotes"), QStringLiteral("notNow"),
            QStringLiteral("muteSuggestedApp") }));
    EXPECT_EQ(viewModel.actionTitle(QStringLiteral("notNow")), QStringLiteral("Not now"));
    EXPECT_EQ(viewModel.actionTitle(QStringLiteral("nope")), QString());
}

} // namespace
} // namespace lumavert
