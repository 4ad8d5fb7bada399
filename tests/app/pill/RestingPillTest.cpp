#include "app/pill/RestingPill.h"
#include "app/pill/PillViewModel.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// Every notification of the pill, in order, as "name object".
class PillNotifications
{
public:
    PillNotifications()
    {
        for (const QString& name : { RestingPill::dotNotification, RestingPill::toolbarNotification,
                 RestingPill::stopNotification, RestingPill::actionNotification })
            m_ids.push_back(NotificationCenter::defaultCenter().observe(
                name, [this, name](const QVariant& object) {
                    posted << (name.section('.', -1) + ' ' + object.toString()).trimmed();
                }));
    }
    ~PillNotifications()
    {
        for (auto id : m_ids)
            NotificationCenter::defaultCenter().remove(id);
    }
    QStringList posted;

private:
    std::vector<NotificationCenter::ObserverId> m_ids;
};

class RestingPillTest : public testing::Test
{
protected:
    FakeClock clock;
    RestingPill::Inputs inputs;
    RestingPill pill { clock, [this] { return inputs; } };
    PillNotifications notifications;
};

TEST_F(RestingPillTest, OpensAfterAQuarterSecondAndClosesAfterThreeTenths)
{
    pill.pointerEntered();
    clock.advance(249ms);
    EXPECT_FALSE(pill.isOpen());
    clock.advance(1ms);
    EXPECT_TRUE(pill.isOpen());

    // Leaving and coming back within 0.3 s keeps it open.
    pill.itemEntered("writing");
    pill.pointerExited();
    clock.advance(299ms);
    pill.pointerEntered();
    clock.advance(1000ms);
    EXPECT_TRUE(pill.isOpen());
    EXPECT_EQ(pill.hoveredRaw(), "writing");

    pill.pointerExited();
    clock.advance(300ms);
    EXPECT_FALSE(pill.isOpen());
    EXPECT_FALSE(pill.hovered());
}

TEST_F(RestingPillTest, PassingQuicklyOverTheBarLeavesItCollapsed)
{
    pill.pointerEntered();
    clock.advance(200ms);
    pill.pointerExited();
    clock.advance(1000ms);
    EXPECT_FALSE(pill.isOpen());
}

TEST_F(RestingPillTest, StaysQuietUntilItsQuietTimeHasPassed)
{
    RestingPill quiet(
        clock, [this] { return inputs; }, false, clock.now().addMSecs(500));
    quiet.pointerEntered();
    clock.advance(1000ms);
    EXPECT_FALSE(quiet.isOpen());
    quiet.pointerExited();
    clock.advance(100ms);
    quiet.pointerEntered();
    clock.advance(250ms);
    EXPECT_TRUE(quiet.isOpen());
}

TEST_F(RestingPillTest, ClicksPostTheirNotificationsOnly)
{
    pill.barClicked();
    pill.itemClicked("ask");
    pill.itemClicked("Ask");
    pill.pointerEntered();
    clock.advance(250ms);
    // Open: a click beside the buttons does nothing, the accessibility action still works.
    pill.barClicked();
    pill.accessibilityActivated();
    EXPECT_EQ(notifications.posted, (QStringList { "dot", "toolbar ask", "dot" }));
}

TEST_F(RestingPillTest, TitlesFollowTheSettingsAndTheMeeting)
{
    inputs.talkKey = HotkeyKey::rightOption;
    inputs.writingTrigger = WritingToolsTrigger::doubleTapRightCommand;
    EXPECT_EQ(pill.title(RestingPill::ToolbarItem::dictate), "Dictate · hold Right Alt");
    // A key nothing hears is not offered.
    inputs.talkKeyUnavailable = true;
    EXPECT_EQ(
        pill.title(RestingPill::ToolbarItem::dictate), "Dictate · the talk key isn't available");
    inputs.talkKeyUnavailable = false;
    // The key under its own name, as the user set it.
    for (const auto& [trigger, title] : std::vector<std::pair<WritingToolsTrigger, QString>> {
             { WritingToolsTrigger::doubleTapRightCommand,
                 QStringLiteral("Writing tools · double-tap Right Super") },
             { WritingToolsTrigger::doubleTapRightOption,
                 QStringLiteral("Writing tools · double-tap Right Alt") },
             { WritingToolsTrigger::shortcutOnly, QStringLiteral("Writing tools") } }) {
        inputs.writingTrigger = trigger;
        EXPECT_EQ(pill.title(RestingPill::ToolbarItem::writing), title);
    }
    EXPECT_EQ(pill.title(RestingPill::ToolbarItem::ask), "Ask Lumavert");
    inputs.askShortcut = QStringLiteral("Ctrl+Alt+A");
    EXPECT_EQ(pill.title(RestingPill::ToolbarItem::ask), "Ask Lumavert · Ctrl+Alt+A");

    EXPECT_EQ(pill.symbol(RestingPill::ToolbarItem::meeting), "record.circle");
    EXPECT_EQ(pill.title(RestingPill::ToolbarItem::meeting), "Start meeting notes");
    inputs.meetingRecording = true;
    EXPECT_EQ(pill.symbol(RestingPill::ToolbarItem::meeting), "stop.circle.fill");
    EXPECT_EQ(pill.title(RestingPill::ToolbarItem::meeting), "Stop meeting notes");
}

TEST_F(RestingPillTest, HintNeedsAnOpenBarAHoveredItemAndNoMeetingCard)
{
    pill.itemEntered("dictate");
    EXPECT_FALSE(pill.hintShown());
    pill.pointerEntered();
    clock.advance(250ms);
    EXPECT_TRUE(pill.hintShown());
    EXPECT_EQ(pill.hintText(), "Dictate · hold Right Ctrl");
    EXPECT_EQ(pill.accessibilityLabel(), "Lumavert toolbar");
    // Moving straight to the next button: the old one's exit comes after the new one's entry.
    pill.itemEntered("writing");
    pill.itemExited("dictate");
    EXPECT_EQ(pill.hoveredRaw(), "writing");
    inputs.meetingCardShown = true;
    EXPECT_FALSE(pill.hintShown());
}

TEST_F(RestingPillTest, ForcedHoverIsExpandedWithoutThePointer)
{
    RestingPill forced(
        clock, [this] { return inputs; }, true);
    EXPECT_TRUE(forced.expanded());
    EXPECT_FALSE(forced.isOpen());
    EXPECT_EQ(pill.accessibilityLabel(), "Start hands-free dictation");
}

TEST(PillButtonsTest, StopAndActionPostWhatTheModelHoldsAtThePress)
{
    FakeClock clock;
    PillModel model;
    PillViewModel view(model, clock);
    PillNotifications notifications;
    view.pressAction();
    model.setAction(PillAction::undoEdit);
    view.pressAction();
    view.pressStop();
    EXPECT_EQ(notifications.posted, (QStringList { "action undoEdit", "stop" }));
}

} // namespace
} // namespace lumavert
