#include "app/meetings/MeetingCalendar.h"
#include "app/news/MeetingControlling.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/TestSupport.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Participation = CalendarAttendee::Participation;
using Kind = CalendarAttendee::Kind;

class Recorder final : public MeetingControlling
{
public:
    Phase phase() const override
    {
        return recording ? Phase { QUuid::createUuid(), {} } : Phase {};
    }
    bool demoRunning() const override { return false; }
    std::optional<MeetingSummary> loadMeeting(const QUuid&) override { return std::nullopt; }
    bool recording = false;
};

CalendarAttendee person(const char* name, Participation answer = Participation::accepted)
{
    CalendarAttendee attendee;
    attendee.name = QString::fromUtf8(name);
    attendee.participation = answer;
    return attendee;
}

CalendarAttendee me(Participation answer = Participation::accepted)
{
    CalendarAttendee attendee;
    attendee.name = QStringLiteral("Me Myself");
    attendee.email = QStringLiteral("me@example.com");
    attendee.isCurrentUser = true;
    attendee.participation = answer;
    return attendee;
}

class MeetingCalendarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
        SettingsStore().setMeetingCalendar(true);
        source->current = CalendarSource::Access::granted;
    }
    void TearDown() override { SecretStore::install(std::make_shared<FakeSecretStore>()); }

    MeetingCalendar& calendar()
    {
        if (!m_calendar) {
            m_calendar = std::make_unique<MeetingCalendar>(
                MeetingCalendar::Services { source, &clock, &recorder });
            QObject::connect(m_calendar.get(), &MeetingCalendar::reminded,
                [this](const CalendarMatch::Event& event) { reminded.push_back(event); });
        }
        return *m_calendar;
    }
    // A call with two attendees starting `seconds` from now, lasting half an hour.
    CalendarEvent call(const char* uid, int seconds, const char* title = "Sync") const
    {
        CalendarEvent event;
        event.id = QString::fromUtf8(uid);
        event.title = QString::fromUtf8(title);
        event.start = clock.now().addSecs(seconds);
        event.end = event.start.addSecs(1800);
        event.attendees = { person("Ana Lima"), person("Ben Ode") };
        return event;
    }
    QStringList remindedTitles() const
    {
        QStringList titles;
        for (const auto& event : reminded)
            titles << event.title;
        return titles;
    }

    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeCalendarSource> source = std::make_shared<FakeCalendarSource>();
    FakeClock clock;
    Recorder recorder;
    std::vector<CalendarMatch::Event> reminded;

private:
    std::unique_ptr<MeetingCalendar> m_calendar;
};

TEST_F(MeetingCalendarTest, AMeetingAboutToStartIsRemindedOnce)
{
    source->stored = { call("weekly", 60) };
    const QDateTime first = clock.now();
    calendar().startWatching();
    ASSERT_EQ(reminded.size(), 1u);
    EXPECT_EQ(
        reminded.front().id, "weekly@" + QString::number(first.addSecs(60).toSecsSinceEpoch()));
    EXPECT_EQ(calendar().lastOfferAt(), first);
    // The next checks, 30 and 60 seconds on, remind nobody again.
    clock.advance(30s);
    clock.advance(30s);
    EXPECT_EQ(reminded.size(), 1u);
    EXPECT_EQ(calendar().lastOfferAt(), first);
    // Watching is never doubled.
    calendar().startWatching();
    EXPECT_EQ(reminded.size(), 1u);
}

TEST_F(MeetingCalendarTest, OnlyAMeetingWithin75SecondsIsReminded)
{
    source->stored = { call("later", 80, "Later") };
    calendar().startWatching();
    EXPECT_TRUE(reminded.empty());
    // 30 s on it starts in 50 s.
    clock.advance(30s);
    EXPECT_EQ(remindedTitles(), QStringList { "Later" });

    // Of two, the sooner one; the other at a later check.
    reminded.clear();
    source->setEvents({ call("b", 70, "Seventy"), call("a", 40, "Forty") });
    EXPECT_EQ(remindedTitles(), QStringList { "Forty" });
    // The next one waits until the first has begun: the soonest is looked at, once.
    clock.advance(30s);
    EXPECT_EQ(remindedTitles(), QStringList { "Forty" });
    clock.advance(30s);
    EXPECT_EQ(remindedTitles(), (QStringList { "Forty", "Seventy" }));
}

TEST_F(MeetingCalendarTest, EventsThatAreNotCallsAreNeverReminded)
{
    CalendarEvent allDay = call("allday", 60, "All day");
    allDay.isAllDay = true;
    CalendarEvent longOne = call("long", 60, "Five hours");
    longOne.end = longOne.start.addSecs(5 * 3600);
    CalendarEvent alone = call("alone", 60, "Alone");
    alone.attendees.clear();
    CalendarEvent linked = call("linked", 61, "Linked");
    linked.attendees.clear();
    linked.location = QStringLiteral("https://meet.google.com/abc-defg-hij");
    source->stored = { allDay, longOne, alone, linked };
    calendar().startWatching();
    clock.advance(60s);
    EXPECT_EQ(remindedTitles(), QStringList { "Linked" });
}

TEST_F(MeetingCalendarTest, EachWeekOfARepeatingMeetingIsItsOwnReminder)
{
    source->stored = { call("weekly", 60) };
    calendar().startWatching();
    clock.advance(7 * 24h);
    source->setEvents({ call("weekly", 60) });
    ASSERT_EQ(reminded.size(), 2u);
    EXPECT_NE(reminded.at(0).id, reminded.at(1).id);
    EXPECT_TRUE(reminded.at(1).id.startsWith("weekly@"));
}

TEST_F(MeetingCalendarTest, NoReminderWhileRecordingOrWithoutSuggestionsOrKey)
{
    const struct
    {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        { "recording", [this] { recorder.recording = true; } },
        { "suggestions off", [] { SettingsStore().setMeetingSuggestions(false); } },
        { "no key", [] { KeychainStore::deleteKey(false); } },
    };
    for (const auto& c : cases) {
        SetUp();
        recorder.recording = false;
        SettingsStore().setMeetingSuggestions(true);
        reminded.clear();
        CalendarEvent event = call("sync", 60);
        event.attendees.push_back(me());
        source->stored = { event };
        c.arrange();
        MeetingCalendar calendar({ source, &clock, &recorder });
        QObject::connect(&calendar, &MeetingCalendar::reminded,
            [this](const CalendarMatch::Event& e) { reminded.push_back(e); });
        calendar.startWatching();
        EXPECT_TRUE(reminded.empty()) << c.name;
        EXPECT_FALSE(calendar.lastOfferAt()) << c.name;
        // The hint names are refreshed all the same.
        EXPECT_EQ(calendar.hintNames(), (QStringList { "Ana Lima", "Ben Ode" })) << c.name;
    }
}

TEST_F(MeetingCalendarTest, HintNamesArePeopleInTheUsersMeetingsAroundNow)
{
    CalendarEvent attended = call("attended", -1800);
    CalendarAttendee room = person("Room 4");
    room.kind = Kind::room;
    CalendarAttendee group = person("Team list");
    group.kind = Kind::group;
    CalendarAttendee address = person("dana@example.com");
    CalendarAttendee repeat = person("ana lima");
    CalendarAttendee padded = person(" \tCy Dee\t ");
    CalendarAttendee blank = person("  ");
    CalendarAttendee unnamed;
    unnamed.email = QStringLiteral("x@example.com");
    attended.attendees
        = { me(), person("Ana Lima"), room, group, address, repeat, padded, blank, unnamed };

    CalendarEvent declined = call("declined", 600);
    declined.attendees = { me(Participation::declined), person("Dee Clined") };
    CalendarEvent organised = call("organised", 3600);
    organised.organizedByCurrentUser = true;
    organised.attendees = { person("Olga Org") };
    CalendarEvent notMine = call("notmine", 600);
    notMine.attendees = { person("Stranger Danger") };
    CalendarEvent cancelled = call("cancelled", 600);
    cancelled.cancelled = true;
    cancelled.attendees = { me(), person("Can Celled") };
    CalendarEvent allDay = call("allday", -600);
    allDay.isAllDay = true;
    allDay.attendees = { me(), person("All Day") };
    CalendarEvent farAway = call("far", 3 * 3600);
    farAway.attendees = { me(), person("Far Away") };
    source->stored = { attended, declined, organised, notMine, cancelled, allDay, farAway };

    calendar().check();
    EXPECT_EQ(calendar().hintNames(), (QStringList { "Ana Lima", "Cy Dee", "Olga Org" }));

    // At most fifteen, in the order met.
    CalendarEvent crowd = call("crowd", 0);
    crowd.attendees = { me() };
    for (int i = 0; i < 20; ++i)
        crowd.attendees.push_back(person(qPrintable(QStringLiteral("Person %1").arg(i))));
    source->stored = { crowd };
    calendar().check();
    ASSERT_EQ(calendar().hintNames().size(), 15);
    EXPECT_EQ(calendar().hintNames().front(), "Person 0");
    EXPECT_EQ(calendar().hintNames().back(), "Person 14");

    // Without access, or with the switch off, there are none.
    SettingsStore().setMeetingCalendar(false);
    calendar().check();
    EXPECT_TRUE(calendar().hintNames().isEmpty());
}

TEST_F(MeetingCalendarTest, EventsLeaveOutWhatTheUserDoesNotAttend)
{
    CalendarEvent declined = call("declined", 60, "Declined");
    declined.attendees = { me(Participation::declined), person("Ana Lima") };
    CalendarEvent cancelled = call("cancelled", 60, "Cancelled");
    cancelled.cancelled = true;
    CalendarEvent organised = call("organised", 60, "Organised");
    organised.organizedByCurrentUser = true;
    CalendarAttendee room = person("Room 4");
    room.kind = Kind::room;
    CalendarAttendee projector = person("Projector");
    projector.kind = Kind::resource;
    CalendarAttendee group = person("Team list");
    group.kind = Kind::group;
    organised.attendees = { me(), person("Ana Lima"), room, projector, group };
    source->stored = { declined, cancelled, organised };

    const auto events = calendar().events(clock.now(), clock.now().addSecs(3600));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().title, "Organised");
    QStringList names;
    for (const auto& attendee : events.front().attendees)
        names << attendee.name.value_or(QString());
    // The user, rooms and resources are not among the people; a group stays.
    EXPECT_EQ(names, (QStringList { "Ana Lima", "Team list" }));
    EXPECT_EQ(source->reads.back(), std::make_pair(clock.now(), clock.now().addSecs(3600)));

    SettingsStore().setMeetingCalendar(false);
    EXPECT_TRUE(calendar().events(clock.now(), clock.now().addSecs(3600)).empty());
    SettingsStore().setMeetingCalendar(true);
    source->current = CalendarSource::Access::denied;
    EXPECT_TRUE(calendar().events(clock.now(), clock.now().addSecs(3600)).empty());
}

TEST_F(MeetingCalendarTest, TheSwitchAsksOnlyWhenNeverAskedBefore)
{
    using Access = MeetingCalendar::Access;
    using Source = CalendarSource::Access;
    const struct
    {
        const char* name;
        Source before;
        bool grants;
        bool result;
        Access access;
        int requests;
    } cases[] = {
        { "granted already", Source::granted, true, true, Access::on, 0 },
        { "asked and granted", Source::notDetermined, true, true, Access::on, 1 },
        { "asked and refused", Source::notDetermined, false, false, Access::denied, 1 },
        { "refused before", Source::denied, true, false, Access::denied, 0 },
        { "no calendar service", Source::unavailable, true, false, Access::denied, 0 },
    };
    for (const auto& c : cases) {
        test::freshDefaults();
        SecretStore::install(secrets);
        auto calendars = std::make_shared<FakeCalendarSource>();
        calendars->current = c.before;
        calendars->grantOnRequest = c.grants;
        MeetingCalendar calendar({ calendars, &clock, &recorder });
        EXPECT_EQ(calendar.access(), Access::off) << c.name;
        EXPECT_EQ(QCoro::waitFor(calendar.setEnabled(true)), c.result) << c.name;
        EXPECT_EQ(calendar.access(), c.access) << c.name;
        EXPECT_EQ(calendars->requests, c.requests) << c.name;
        EXPECT_EQ(SettingsStore().meetingCalendar(), c.result) << c.name;
        EXPECT_EQ(calendar.isWatching(), c.result) << c.name;
    }
}

TEST_F(MeetingCalendarTest, TurningOffStopsWatchingAndAccessFollowsTheSetting)
{
    source->stored = { call("soon", 100) };
    EXPECT_EQ(calendar().access(), MeetingCalendar::Access::on);
    calendar().startWatching();
    EXPECT_FALSE(QCoro::waitFor(calendar().setEnabled(false)));
    EXPECT_EQ(calendar().access(), MeetingCalendar::Access::off);
    EXPECT_FALSE(calendar().isWatching());
    EXPECT_FALSE(SettingsStore().meetingCalendar());
    clock.advance(60s);
    EXPECT_TRUE(reminded.empty());

    // Calendars that answer only after the start are watched once they do.
    SettingsStore().setMeetingCalendar(true);
    source->current = CalendarSource::Access::notDetermined;
    calendar().refreshAccess();
    EXPECT_EQ(calendar().access(), MeetingCalendar::Access::off);
    calendar().startWatching();
    EXPECT_FALSE(calendar().isWatching());
    source->current = CalendarSource::Access::granted;
    source->setEvents({ call("answered", 50, "Answered") });
    EXPECT_EQ(calendar().access(), MeetingCalendar::Access::on);
    EXPECT_TRUE(calendar().isWatching());
    EXPECT_EQ(remindedTitles(), QStringList { "Answered" });
}

} // namespace
} // namespace lumavert
