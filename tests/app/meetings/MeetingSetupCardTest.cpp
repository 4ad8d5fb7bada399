#include "app/meetings/MeetingSetupCard.h"
#include "app/ui/KeyedListModel.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeAccessibilitySwitch.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::readyMeeting;

class MeetingSetupCardTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }

    // A card whose first read of the switch has come back.
    std::unique_ptr<MeetingSetupCard> card(std::optional<bool> enabled)
    {
        accessibility = std::make_shared<FakeAccessibilitySwitch>(enabled);
        auto made = std::make_unique<MeetingSetupCard>(
            MeetingSetupCard::Services { UserDefaults::standard(), accessibility });
        QSignalSpy read(made.get(), &MeetingSetupCard::trustRead);
        EXPECT_TRUE(read.wait());
        return made;
    }
    // Each item as "title" with "+" when done and "[button]" when it shows one.
    static QStringList items(const MeetingSetupCard& card)
    {
        QStringList list;
        for (const auto& row : card.itemModel().rows()) {
            const bool done = row.values.at(2).toBool();
            const QString action = row.values.at(3).toString();
            list << row.values.at(0).toString() + (done ? "+" : "")
                    + (!done && !action.isEmpty() ? "[" + action + "]" : "");
        }
        return list;
    }
    static Meeting meeting(const std::function<void(Meeting&)>& change)
    {
        Meeting made
            = readyMeeting(QStringLiteral("Call"), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        change(made);
        return made;
    }

    std::shared_ptr<FakeAccessibilitySwitch> accessibility;
};

TEST_F(MeetingSetupCardTest, ItemsFollowTheSwitchAndTheFirstRealFinishedCall)
{
    const QString names = QStringLiteral("Turn on accessibility");
    const QString call = QStringLiteral("Take notes on a real call");
    struct Case
    {
        const char* name;
        std::optional<bool> enabled;
        std::vector<Meeting> meetings;
        QString progress;
        QStringList items;
        bool shown;
    };
    const auto kind = [](Meeting::Kind k) { return [k](Meeting& m) { m.setKind(k); }; };
    const std::vector<Case> cases {
        { "nothing done", false, {}, "0 of 2", { names + "[Turn on]", call }, true },
        { "switch unreadable", std::nullopt, {}, "0 of 2", { names + "[Turn on]", call }, true },
        { "switch on, no call yet", true, {}, "1 of 2", { names + "+", call }, true },
        { "both done", true, { meeting([](Meeting&) {}) }, "2 of 2", { names + "+", call + "+" },
            false },
        { "an imported export without a kind counts", true,
            { meeting([](Meeting& m) { m.kindRaw.reset(); }) }, "2 of 2",
            { names + "+", call + "+" }, false },
        { "calls that do not count", true,
            { meeting([](Meeting& m) { m.status = Meeting::Status::recording(); }),
                meeting([](Meeting& m) { m.status = Meeting::Status::processing(); }),
                meeting(kind(Meeting::Kind::voiceMessage)), meeting(kind(Meeting::Kind::recording)),
                meeting(kind(Meeting::Kind::transcript)),
                meeting([](Meeting& m) { m.isDemo = true; }) },
            "1 of 2", { names + "+", call }, true },
    };
    for (const Case& c : cases) {
        auto made = card(c.enabled);
        made->setMeetings(c.meetings);
        EXPECT_EQ(made->progressText(), c.progress) << c.name;
        EXPECT_EQ(items(*made), c.items) << c.name;
        EXPECT_EQ(made->shown(), c.shown) << c.name;
    }
}

TEST_F(MeetingSetupCardTest, DeletingTheLastFinishedCallBringsTheCardBack)
{
    auto made = card(true);
    made->setMeetings({ meeting([](Meeting&) {}) });
    EXPECT_FALSE(made->shown());
    made->setMeetings({});
    EXPECT_TRUE(made->shown());
}

TEST_F(MeetingSetupCardTest, ClosingHidesTheCardNowAndOnLaterLaunches)
{
    {
        auto made = card(false);
        QSignalSpy changed(made.get(), &MeetingSetupCard::changed);
        made->hide();
        EXPECT_FALSE(made->shown());
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_FALSE(card(false)->shown());
    EXPECT_EQ(UserDefaults::standard()->object(MeetingSetupCard::hiddenKey), QVariant(true));
}

TEST_F(MeetingSetupCardTest, TheButtonTurnsTheSwitchOnAndAComebackReadsItAgain)
{
    auto made = card(false);
    QSignalSpy read(made.get(), &MeetingSetupCard::trustRead);
    // The answer may come before the wait begins.
    const auto answers = [&](int count) {
        while (read.count() < count && read.wait()) { }
        return read.count() >= count;
    };
    made->run(QStringLiteral("names"));
    ASSERT_TRUE(answers(1));
    EXPECT_EQ(accessibility->sets(), (std::vector<bool> { true }));
    EXPECT_TRUE(made->trusted());

    // Turned off outside the app: seen when the app becomes active again.
    accessibility->setEnabled(false);
    made->refresh();
    ASSERT_TRUE(answers(2));
    EXPECT_FALSE(made->trusted());

    // A refused switch leaves the item open.
    accessibility->refuseSets = true;
    made->run(QStringLiteral("names"));
    ASSERT_TRUE(answers(3));
    EXPECT_FALSE(made->trusted());
    made->run(QStringLiteral("call"));
    EXPECT_EQ(accessibility->sets().size(), 3u);
}

} // namespace
} // namespace lumavert
