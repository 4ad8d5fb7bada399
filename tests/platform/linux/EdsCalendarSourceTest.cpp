#include "platform/linux/EdsCalendarSource.h"
#include "core/meetings/CalendarMatch.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <csignal>

namespace lumavert {
namespace {

QByteArray stamp(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// The calendar services this test's bus started, ended with it.
void endCalendarServices()
{
    auto* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return;
    for (const QString& name : bus->registeredServiceNames().value()) {
        if (!name.startsWith(QLatin1String("org.gnome.evolution.dataserver")))
            continue;
        const uint pid = bus->servicePid(name).value();
        if (pid > 1)
            ::kill(pid_t(pid), SIGTERM);
    }
    // Gone from the bus before the next test starts them again.
    test::spinUntil(
        [bus] {
            const QStringList names = bus->registeredServiceNames().value();
            return std::none_of(names.begin(), names.end(), [](const QString& name) {
                return name.startsWith(QLatin1String("org.gnome.evolution.dataserver"));
            });
        },
        10000);
}

class EdsCalendarSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
            || !QFile::exists(QStringLiteral("/usr/libexec/evolution-source-registry")))
            GTEST_SKIP() << "no session bus or no Evolution Data Server";
        // Only this run's folders: the session has its own XDG_DATA_HOME.
        ASSERT_TRUE(qEnvironmentVariable("XDG_DATA_HOME").startsWith(QLatin1String("/tmp/")));
    }
    void TearDown() override { endCalendarServices(); }

    // The calendar service's own client, standing in for another program that writes events.
    ECalClient* writer()
    {
        GError* error = nullptr;
        if (!m_registry)
            m_registry = e_source_registry_new_sync(nullptr, &error);
        if (!m_registry) {
            ADD_FAILURE() << (error ? error->message : "no registry");
            g_clear_error(&error);
            return nullptr;
        }
        if (!m_client) {
            ESource* system = e_source_registry_ref_builtin_calendar(m_registry);
            m_client = e_cal_client_connect_sync(
                system, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 1, nullptr, &error);
            g_object_unref(system);
        }
        if (!m_client)
            ADD_FAILURE() << (error ? error->message : "no client");
        g_clear_error(&error);
        return m_client ? E_CAL_CLIENT(m_client) : nullptr;
    }
    // A mail account of the user's, as the desktop's account settings would add it.
    void addIdentity(const char* address)
    {
        ASSERT_TRUE(writer());
        GError* error = nullptr;
        ESource* identity = e_source_new_with_uid("lumavert-test-identity", nullptr, &error);
        ASSERT_TRUE(identity) << (error ? error->message : "");
        e_source_set_display_name(identity, "Me");
        e_source_mail_identity_set_address(E_SOURCE_MAIL_IDENTITY(e_source_get_extension(
                                               identity, E_SOURCE_EXTENSION_MAIL_IDENTITY)),
            address);
        const bool committed
            = e_source_registry_commit_source_sync(m_registry, identity, nullptr, &error);
        EXPECT_TRUE(committed) << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(identity);
    }
    bool add(const QByteArray& event)
    {
        ECalClient* client = writer();
        ICalComponent* component = i_cal_component_new_from_string(event.constData());
        if (!client || !component)
            return false;
        GError* error = nullptr;
        const bool made = e_cal_client_create_object_sync(
            client, component, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
        if (!made)
            ADD_FAILURE() << (error ? error->message : "not made");
        g_clear_error(&error);
        g_object_unref(component);
        return made;
    }
    // Replaces one occurrence of a series, as a calendar application does when one is moved.
    bool replaceOne(const QByteArray& event)
    {
        ECalClient* client = writer();
        ICalComponent* component = i_cal_component_new_from_string(event.constData());
        if (!client || !component)
            return false;
        GError* error = nullptr;
        const bool made = e_cal_client_modify_object_sync(
            client, component, E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
        if (!made)
            ADD_FAILURE() << (error ? error->message : "not changed");
        g_clear_error(&error);
        g_object_unref(component);
        return made;
    }
    ~EdsCalendarSourceTest() override
    {
        if (m_client)
            g_object_unref(m_client);
        if (m_registry)
            g_object_unref(m_registry);
    }

    ESourceRegistry* m_registry = nullptr;
    EClient* m_client = nullptr;
};

TEST_F(EdsCalendarSourceTest, ARecurringCallIsReadAsTodaysOccurrenceAndChangesAreTold)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A weekly call that began a week ago, two minutes before now, with two attendees.
    const QDateTime first = now.addDays(-7).addSecs(-120);
    ASSERT_TRUE(add("BEGIN:VEVENT\r\nUID:weekly-sync@test\r\nDTSTAMP:" + stamp(first)
        + "\r\nDTSTART:" + stamp(first) + "\r\nDTEND:" + stamp(first.addSecs(1800))
        + "\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly sync\r\n"
          "URL:https://meet.google.com/abc-defg-hij\r\n"
          "LOCATION:Room 4\r\nDESCRIPTION:Agenda first\r\n"
          "ATTENDEE;CN=Dana Scully:mailto:dana@example.com\r\n"
          "ATTENDEE:mailto:fox.mulder@example.com\r\nEND:VEVENT\r\n"));
    EdsCalendarSource source;
    ASSERT_TRUE(QCoro::waitFor(source.requestAccess()));
    EXPECT_EQ(source.access(), CalendarSource::Access::granted);

    // The calendars' views fill in after the registry answers.
    std::vector<CalendarEvent> events;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            events = source.events(now.addSecs(-3600), now.addSecs(600));
            return !events.empty();
        },
        10000));
    const auto call = CalendarMatch::event(now, events);
    ASSERT_TRUE(call) << events.size() << " events";
    EXPECT_EQ(call->title, "Weekly sync");
    EXPECT_EQ(call->start.toSecsSinceEpoch(), now.addSecs(-120).toSecsSinceEpoch());
    EXPECT_EQ(call->end.toSecsSinceEpoch(), now.addSecs(1680).toSecsSinceEpoch());
    EXPECT_FALSE(call->isAllDay);
    EXPECT_EQ(call->url, "https://meet.google.com/abc-defg-hij");
    EXPECT_EQ(call->location, "Room 4");
    EXPECT_EQ(call->notes, "Agenda first");
    EXPECT_EQ(call->attendees,
        (std::vector<CalendarAttendee> {
            { "Dana Scully", "dana@example.com" }, { std::nullopt, "fox.mulder@example.com" } }));
    EXPECT_EQ(CalendarMatch::firstName(call->attendees.at(1)), "Fox");

    // A new event made by another program is told.
    QSignalSpy changed(&source, &CalendarSource::changed);
    ASSERT_TRUE(add("BEGIN:VEVENT\r\nUID:new@test\r\nDTSTAMP:" + stamp(now)
        + "\r\nDTSTART:" + stamp(now.addSecs(60)) + "\r\nDTEND:" + stamp(now.addSecs(1860))
        + "\r\nSUMMARY:Planning\r\nEND:VEVENT\r\n"));
    EXPECT_TRUE(test::spinUntil([&] { return changed.count() > 0; }, 10000));
    const auto later = source.events(now, now.addSecs(3600));
    EXPECT_TRUE(std::any_of(later.begin(), later.end(),
        [](const CalendarEvent& event) { return event.title == "Planning"; }));
}

TEST_F(EdsCalendarSourceTest, AnswersKindsStatusAndADetachedOccurrenceAreRead)
{
    addIdentity("me@example.com");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime first = now.addDays(-1).addSecs(600);
    // A daily call whose today's occurrence was moved half an hour later.
    ASSERT_TRUE(add("BEGIN:VEVENT\r\nUID:daily@test\r\nDTSTAMP:" + stamp(first)
        + "\r\nDTSTART:" + stamp(first) + "\r\nDTEND:" + stamp(first.addSecs(900))
        + "\r\nRRULE:FREQ=DAILY;COUNT=5\r\nSUMMARY:Daily\r\n"
          "ORGANIZER;CN=Olga:mailto:olga@example.com\r\n"
          "ATTENDEE;PARTSTAT=DECLINED;CN=Me:mailto:ME@example.com\r\n"
          "ATTENDEE;PARTSTAT=ACCEPTED;CN=Ana:mailto:ana@example.com\r\n"
          "ATTENDEE;PARTSTAT=TENTATIVE;CUTYPE=ROOM;CN=Room 4:mailto:room4@example.com\r\n"
          "ATTENDEE;CUTYPE=RESOURCE;CN=Projector:mailto:projector@example.com\r\n"
          "ATTENDEE;CUTYPE=GROUP;CN=Team:mailto:team@example.com\r\nEND:VEVENT\r\n"));
    ASSERT_TRUE(replaceOne("BEGIN:VEVENT\r\nUID:daily@test\r\nRECURRENCE-ID:"
        + stamp(now.addSecs(600)) + "\r\nDTSTAMP:" + stamp(first)
        + "\r\nDTSTART:" + stamp(now.addSecs(2400)) + "\r\nDTEND:" + stamp(now.addSecs(3300))
        + "\r\nSUMMARY:Daily, moved\r\n"
          "ORGANIZER;CN=Me:mailto:me@example.com\r\n"
          "ATTENDEE;PARTSTAT=ACCEPTED;CN=Ana:mailto:ana@example.com\r\nEND:VEVENT\r\n"));
    ASSERT_TRUE(add("BEGIN:VEVENT\r\nUID:off@test\r\nDTSTAMP:" + stamp(now)
        + "\r\nDTSTART:" + stamp(now.addSecs(1200)) + "\r\nDTEND:" + stamp(now.addSecs(1800))
        + "\r\nSTATUS:CANCELLED\r\nSUMMARY:Called off\r\nEND:VEVENT\r\n"));

    EdsCalendarSource source;
    ASSERT_TRUE(QCoro::waitFor(source.requestAccess()));
    std::vector<CalendarEvent> events;
    const auto titled = [&](const char* title) -> const CalendarEvent* {
        for (const auto& event : events) {
            if (event.title == QLatin1String(title))
                return &event;
        }
        return nullptr;
    };
    // Until the views hold all three, and the identity is known.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            events = source.events(now, now.addSecs(4 * 3600));
            const CalendarEvent* daily = titled("Daily, moved");
            return daily && daily->organizedByCurrentUser && titled("Called off");
        },
        15000));

    // Today's occurrence is the moved one, not the series' own.
    EXPECT_FALSE(titled("Daily")) << events.size() << " events";
    const CalendarEvent* moved = titled("Daily, moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, "daily@test");
    EXPECT_EQ(moved->start.toSecsSinceEpoch(), now.addSecs(2400).toSecsSinceEpoch());
    EXPECT_TRUE(moved->organizedByCurrentUser);
    EXPECT_FALSE(moved->cancelled);
    const CalendarEvent* off = titled("Called off");
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->cancelled);

    // Yesterday's occurrence of the series: answers and kinds as the invitation gives them.
    events = source.events(first.addSecs(-60), first.addSecs(60));
    const CalendarEvent* daily = titled("Daily");
    ASSERT_TRUE(daily) << events.size() << " events";
    EXPECT_FALSE(daily->organizedByCurrentUser);
    using P = CalendarAttendee::Participation;
    using K = CalendarAttendee::Kind;
    const struct
    {
        const char* name;
        P participation;
        K kind;
        bool isCurrentUser;
    } expected[] = {
        { "Me", P::declined, K::person, true },
        { "Ana", P::accepted, K::person, false },
        { "Room 4", P::tentative, K::room, false },
        { "Projector", P::pending, K::resource, false },
        { "Team", P::pending, K::group, false },
    };
    ASSERT_EQ(daily->attendees.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CalendarAttendee& attendee = daily->attendees.at(i);
        EXPECT_EQ(attendee.name, QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(attendee.participation, expected[i].participation) << expected[i].name;
        EXPECT_EQ(attendee.kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(attendee.isCurrentUser, expected[i].isCurrentUser) << expected[i].name;
    }
}

} // namespace
} // namespace lumavert
