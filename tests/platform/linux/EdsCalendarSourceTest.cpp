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

    const auto events = QCoro::waitFor(source.events(now.addSecs(-3600), now.addSecs(600)));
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
    const auto later = QCoro::waitFor(source.events(now, now.addSecs(3600)));
    EXPECT_TRUE(std::any_of(later.begin(), later.end(),
        [](const CalendarEvent& event) { return event.title == "Planning"; }));
}

} // namespace
} // namespace lumavert
