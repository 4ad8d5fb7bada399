#include "app/meetings/MeetingTodayCard.h"

#include "app/meetings/MeetingCalendar.h"
#include "app/news/MeetingControlling.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSystemSettingsPanes.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Access = CalendarSource::Access;

const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

QDateTime local(QDate date, QTime time)
{
    return QDateTime(date, time, berlin);
}

CalendarEvent event(const char* id, const char* title, QDateTime start, qint64 minutes = 30)
{
    CalendarEvent made;
    made.id = QString::fromUtf8(id);
    made.title = QString::fromUtf8(title);
    made.start = start;
    made.end = start.addSecs(minutes * 60);
    return made;
}

class MeetingTodayCardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        SettingsStore().setMeetingCalendar(true);
        source->current = Access::granted;
        // A 24-hour clock, so the times read the same on every machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    MeetingTodayCard& card()
    {
        if (!m_card) {
            calendar = std::make_shared<MeetingCalendar>(
                MeetingCalendar::Services { source, &clock, {} });
            m_card = std::make_unique<MeetingTodayCard>(
                MeetingTodayCard::Services { calendar, &clock, berlin, panes });
        }
        return *m_card;
    }
    // Each row as "time title" with " +" when it offers taking notes.
    QStringList rows()
    {
        QStringList shown;
        for (const QVariant& row : card().events()) {
            const QVariantMap map = row.toMap();
            shown << map.value(QStringLiteral("time")).toString() + QLatin1Char(' ')
                    + map.value(QStringLiteral("title")).toString()
                    + (map.value(QStringLiteral("takeNotes")).toBool() ? QStringLiteral(" +")
                                                                       : QString());
        }
        return shown;
    }

    FakeClock clock { local(QDate(2026, 3, 2), QTime(15, 30)) };
    std::shared_ptr<FakeCalendarSource> source = std::make_shared<FakeCalendarSource>();
    std::shared_ptr<FakeSystemSettingsPanes> panes = std::make_shared<FakeSystemSettingsPanes>();
    std::shared_ptr<MeetingCalendar> calendar;

private:
    std::unique_ptr<MeetingTodayCard> m_card;
};

TEST_F(MeetingTodayCardTest, ListsTheRestOfTodayAndOffersNotesForWhatIsAboutToStart)
{
    const QDateTime now = clock.now();
    CalendarEvent allDay = event("all-day", "Offsite", local(QDate(2026, 3, 2), QTime(0, 0)), 1440);
    allDay.isAllDay = true;
    source->stored = {
        event("ended", "Standup", now.addSecs(-31 * 60)),
        event("running", "Planning", now.addSecs(-3600), 90),
        allDay,
        event("soon", "Review", now.addSecs(4 * 60)),
        event("later", "", now.addSecs(6 * 60)),
        event("tomorrow", "Breakfast", local(QDate(2026, 3, 3), QTime(8, 0))),
    };

    EXPECT_EQ(card().state(), QStringLiteral("on"));
    EXPECT_EQ(rows(), (QStringList { "14:30 Planning +", "15:34 Review +", "15:36 Meeting" }));
    EXPECT_EQ(card().message(), QString());

    // Drawn again two minutes on: the untitled one is now within five minutes.
    clock.advance(std::chrono::minutes(2));
    card().refresh();
    EXPECT_EQ(rows(), (QStringList { "14:30 Planning +", "15:34 Review +", "15:36 Meeting +" }));

    // While a meeting records nothing offers taking notes; after it, the offers come back.
    card().setRecording(true);
    EXPECT_EQ(rows(), (QStringList { "14:30 Planning", "15:34 Review", "15:36 Meeting" }));
    card().setRecording(false);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(rows().at(0).endsWith(QStringLiteral(" +")));
}

TEST_F(MeetingTodayCardTest, KeepsTheFirstFiveAndFollowsTheCalendarsChanges)
{
    std::vector<CalendarEvent> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(event(
            QByteArray::number(i).constData(), "Call", local(QDate(2026, 3, 2), QTime(16 + i, 0))));
    card();
    source->setEvents(seven);
    EXPECT_EQ(rows(),
        (QStringList { "16:00 Call", "17:00 Call", "18:00 Call", "19:00 Call", "20:00 Call" }));

    source->setEvents({});
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(card().message(), QStringLiteral("No more meetings today."));
    EXPECT_EQ(card().button(), QString());
}

// Today ends where tomorrow starts, which is not 24 hours on the days the clocks change.
TEST_F(MeetingTodayCardTest, TodayEndsAtTheNextDaysStartOnDaysTheClocksChange)
{
    struct Case
    {
        const char* name;
        QDate day;
        QStringList expected;
    };
    const Case cases[] = {
        { "an ordinary day", QDate(2026, 3, 2), { "23:30 Late call" } },
        { "clocks go back: 25 hours", QDate(2026, 10, 25), { "23:30 Late call" } },
        { "clocks go forward: 23 hours", QDate(2026, 3, 29), { "23:30 Late call" } },
    };
    for (const Case& c : cases) {
        clock.setWallTime(local(c.day, QTime(20, 0)));
        source->stored = {
            event("late", "Late call", local(c.day, QTime(23, 30)), 20),
            event("early", "Early call", local(c.day.addDays(1), QTime(0, 30)), 20),
        };
        card().refresh();
        EXPECT_EQ(rows(), c.expected) << c.name;
        ASSERT_FALSE(source->reads.empty());
        EXPECT_EQ(source->reads.back().second, c.day.addDays(1).startOfDay(berlin)) << c.name;
    }
}

// On screen the card sleeps until the next moment a row changes (an offer, an end, the
// longest wait) rather than on a fixed beat; a calendar change moves that moment, and off
// screen nothing waits.
TEST_F(MeetingTodayCardTest, OnScreenTheCardWakesOnlyWhereItsRowsChange)
{
    const QDate day(2026, 3, 2);
    source->stored = {
        event("running", "Planning", local(day, QTime(15, 0)), 50),
        event("review", "Review", local(day, QTime(15, 44))),
    };
    card().setOnScreen(true);
    EXPECT_EQ(card().nextReading(), local(day, QTime(15, 39)));
    // Called in later: its offer comes first.
    source->setEvents({ source->stored[0], event("call", "Call", local(day, QTime(15, 36)), 5),
        source->stored[1] });
    struct Reading
    {
        QTime at;
        QStringList rows;
        QTime next;
    };
    const Reading readings[] = {
        { QTime(15, 31), { "15:00 Planning +", "15:36 Call +", "15:44 Review" }, QTime(15, 39) },
        { QTime(15, 39), { "15:00 Planning +", "15:36 Call +", "15:44 Review +" }, QTime(15, 41) },
        { QTime(15, 41), { "15:00 Planning +", "15:44 Review +" }, QTime(15, 50) },
        { QTime(15, 50), { "15:44 Review +" }, QTime(16, 5) },
        { QTime(16, 5), { "15:44 Review +" }, QTime(16, 14) },
        { QTime(16, 14), {}, QTime(16, 29) },
    };
    for (const Reading& reading : readings) {
        ASSERT_TRUE(clock.advanceToNextSleeper()) << reading.at.toString().toStdString();
        EXPECT_EQ(clock.now(), local(day, reading.at));
        EXPECT_EQ(rows(), reading.rows) << reading.at.toString().toStdString();
        EXPECT_EQ(card().nextReading(), local(day, reading.next))
            << reading.at.toString().toStdString();
        EXPECT_EQ(clock.pendingSleepers(), 1) << reading.at.toString().toStdString();
    }

    card().setOnScreen(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_FALSE(card().isRunning());
    // Back on screen the rows are read at once, as the day moved on meanwhile.
    clock.setWallTime(local(day, QTime(23, 50)));
    source->stored.push_back(event("late", "Late call", local(day, QTime(23, 52)), 5));
    card().setOnScreen(true);
    EXPECT_EQ(rows(), QStringList { "23:52 Late call +" });
    EXPECT_EQ(card().nextReading(), local(day, QTime(23, 57)));
    ASSERT_TRUE(clock.advanceToNextSleeper());
    EXPECT_TRUE(rows().isEmpty());
    // The day's end is a moment of its own: tomorrow's rows start there.
    EXPECT_EQ(card().nextReading(), local(day.addDays(1), QTime(0, 0)));
}

TEST_F(MeetingTodayCardTest, TheLineSaysWhatItTakesToSeeTheCalendar)
{
    struct Case
    {
        const char* name;
        bool setting;
        Access access;
        bool pane;
        const char* state;
        const char* message;
        const char* button;
    };
    const Case cases[] = {
        { "switched off", false, Access::granted, true, "off",
            "See today's calls here, and get a nudge when one starts.", "Connect calendar" },
        { "never asked", true, Access::notDetermined, true, "off",
            "See today's calls here, and get a nudge when one starts.", "Connect calendar" },
        { "refused", true, Access::denied, true, "denied",
            "Lumavert can't see your calendar. Allow it in system settings.",
            "Open system settings" },
        { "refused, no settings page", true, Access::denied, false, "denied",
            "Lumavert can't see your calendar. Allow it in system settings.", "" },
        { "no calendar service", true, Access::unavailable, true, "missing",
            "Lumavert can't find a calendar. Add one in your calendar app or online accounts.",
            "" },
        { "connected, nothing left", true, Access::granted, true, "on", "No more meetings today.",
            "" },
    };
    for (const Case& c : cases) {
        SettingsStore().setMeetingCalendar(c.setting);
        source->current = c.access;
        if (c.pane)
            panes->available.insert(SystemSettingsPanes::Pane::calendars);
        else
            panes->available.erase(SystemSettingsPanes::Pane::calendars);
        card().refresh();
        EXPECT_EQ(card().state(), QString::fromLatin1(c.state)) << c.name;
        EXPECT_EQ(card().message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(card().button(), QString::fromUtf8(c.button)) << c.name;
    }

    SettingsStore().setMeetingCalendar(true);
    source->current = Access::denied;
    panes->available.insert(SystemSettingsPanes::Pane::calendars);
    card().refresh();
    card().runButton();
    EXPECT_EQ(panes->opened, (std::vector { SystemSettingsPanes::Pane::calendars }));
}

TEST_F(MeetingTodayCardTest, ARefusalThenAnAllowanceOffersConnectingAgainThenShowsTheEvents)
{
    SettingsStore().setMeetingCalendar(false);
    source->current = Access::notDetermined;
    source->grantOnRequest = false;
    source->stored = { event("call", "Sync", clock.now().addSecs(3600)) };
    ASSERT_EQ(card().button(), QStringLiteral("Connect calendar"));

    card().runButton();
    test::spinUntil([this] { return card().state() != QLatin1String("off"); }, 1000);
    EXPECT_EQ(source->requests, 1);
    EXPECT_EQ(card().state(), QStringLiteral("denied"));

    // Allowed in the desktop's settings; the refusal switched the feature off.
    source->current = Access::granted;
    card().refresh();
    EXPECT_EQ(card().state(), QStringLiteral("off"));
    card().runButton();
    test::spinUntil([this] { return card().state() == QLatin1String("on"); }, 1000);
    EXPECT_EQ(rows(), (QStringList { "16:30 Sync" }));

    // Withdrawn and given back while the application was away.
    source->current = Access::denied;
    card().refresh();
    EXPECT_EQ(card().state(), QStringLiteral("denied"));
    EXPECT_TRUE(rows().isEmpty());
    source->current = Access::granted;
    card().refresh();
    EXPECT_EQ(rows(), (QStringList { "16:30 Sync" }));
}

} // namespace
} // namespace lumavert
