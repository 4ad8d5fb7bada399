#include "app/dictation/LumavertPause.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

const QTimeZone berlin("Europe/Berlin");
const QLocale english(QLocale::English, QLocale::UnitedStates);

QDateTime berlinTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

class LumavertPauseTest : public ::testing::Test
{
protected:
    std::unique_ptr<LumavertPause> make(const QDateTime& now, const QLocale& locale = english)
    {
        clock.setWallTime(now.toUTC());
        return std::make_unique<LumavertPause>(defaults, clock, berlin, locale);
    }
    std::optional<double> stored() const
    {
        return defaults->number(QString::fromLatin1(LumavertPause::defaultsKey));
    }

    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock;
};

TEST_F(LumavertPauseTest, UntilTomorrowIsEightInTheMorningOfTheNextCalendarDay)
{
    struct Case
    {
        const char* what;
        QDateTime now;
        QDateTime end;
    };
    const Case cases[] = {
        { "ordinary day", berlinTime(2026, 6, 10, 14, 0), berlinTime(2026, 6, 11, 8, 0) },
        { "just after midnight", berlinTime(2026, 6, 10, 0, 30), berlinTime(2026, 6, 11, 8, 0) },
        { "just before midnight", berlinTime(2026, 6, 10, 23, 59), berlinTime(2026, 6, 11, 8, 0) },
        // The night the clocks go forward lies between now and the morning.
        { "eve of summer time", berlinTime(2026, 3, 28, 22, 0), berlinTime(2026, 3, 29, 8, 0) },
        // A 23-hour day, then a 25-hour day: counting 86400 s from midnight misses the morning.
        { "day of summer time", berlinTime(2026, 3, 29, 10, 0), berlinTime(2026, 3, 30, 8, 0) },
        { "day of winter time", berlinTime(2026, 10, 25, 10, 0), berlinTime(2026, 10, 26, 8, 0) },
        { "eve of winter time", berlinTime(2026, 10, 24, 21, 0), berlinTime(2026, 10, 25, 8, 0) },
        { "year end", berlinTime(2026, 12, 31, 18, 0), berlinTime(2027, 1, 1, 8, 0) },
    };
    for (const Case& c : cases) {
        auto pause = make(c.now);
        pause->pause(LumavertPause::Duration::untilTomorrow, c.now);
        ASSERT_TRUE(pause->pausedUntil()) << c.what;
        EXPECT_EQ(pause->pausedUntil()->toTimeZone(berlin), c.end)
            << c.what << " got "
            << pause->pausedUntil()->toTimeZone(berlin).toString(Qt::ISODate).toStdString();
        EXPECT_EQ(pause->label(), QStringLiteral("Paused until tomorrow")) << c.what;
    }
}

TEST_F(LumavertPauseTest, LabelsFollowTheCalendarDayOfTheEnd)
{
    struct Case
    {
        QDateTime now;
        LumavertPause::Duration duration;
        QString label;
    };
    const Case cases[] = {
        { berlinTime(2026, 6, 10, 14, 0), LumavertPause::Duration::oneHour,
            QStringLiteral("Paused until 3:00\u202fPM") },
        { berlinTime(2026, 6, 10, 23, 30), LumavertPause::Duration::oneHour,
            QStringLiteral("Paused until tomorrow") },
        // One hour after 01:30 on the night the clocks go forward is 03:30 on the wall.
        { berlinTime(2026, 3, 29, 1, 30), LumavertPause::Duration::oneHour,
            QStringLiteral("Paused until 3:30\u202fAM") },
        { berlinTime(2026, 6, 10, 14, 0), LumavertPause::Duration::indefinitely,
            QStringLiteral("Paused") },
    };
    for (const Case& c : cases) {
        auto pause = make(c.now);
        pause->pause(c.duration, c.now);
        QString label = pause->label();
        // Locales differ on the space before AM/PM; the words are what matter.
        label.replace(QChar(u' '), QChar(0x202f));
        QString expected = c.label;
        expected.replace(QChar(u' '), QChar(0x202f));
        EXPECT_EQ(label, expected) << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(LumavertPauseTest, ATimedPauseEndsHalfASecondAfterItsEndAndRemovesTheStoredValue)
{
    const QDateTime now = berlinTime(2026, 6, 10, 14, 0);
    auto pause = make(now);
    QSignalSpy changes(pause.get(), &LumavertPause::pausedUntilChanged);
    pause->pause(LumavertPause::Duration::oneHour, now);
    EXPECT_EQ(stored(), double(now.addSecs(3600).toSecsSinceEpoch()));
    EXPECT_EQ(clock.pendingSleepers(), 1);

    clock.advance(3600s);
    EXPECT_FALSE(pause->isPaused());
    EXPECT_EQ(pause->label(), QString());
    EXPECT_TRUE(pause->pausedUntil()); // still set for the half second
    clock.advance(499ms);
    EXPECT_TRUE(pause->pausedUntil());
    clock.advance(1ms);
    EXPECT_FALSE(pause->pausedUntil());
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(LumavertPauseTest, ANewDurationReplacesTheEndAndItsTimer)
{
    const QDateTime now = berlinTime(2026, 6, 10, 14, 0);
    auto pause = make(now);
    pause->pause(LumavertPause::Duration::oneHour, now);
    pause->pause(LumavertPause::Duration::untilTomorrow, now);
    clock.advance(0ms); // lets the cancelled sleeper go
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingSleepers(), 1);
    clock.advance(3601s);
    EXPECT_TRUE(pause->isPaused());

    pause->pause(LumavertPause::Duration::indefinitely, clock.now());
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(stored(), double(LumavertPause::distantFutureSeconds));

    pause->setPausedUntil(std::nullopt);
    pause->persist();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(pause->isPaused());
}

TEST_F(LumavertPauseTest, ARelaunchKeepsAPauseThatHasNotEnded)
{
    const QDateTime now = berlinTime(2026, 6, 10, 14, 0);
    make(now)->pause(LumavertPause::Duration::indefinitely, now);
    auto relaunched = make(now.addDays(400));
    EXPECT_EQ(relaunched->pausedUntil(), LumavertPause::distantFuture());
    EXPECT_EQ(relaunched->label(), QStringLiteral("Paused"));

    make(now)->pause(LumavertPause::Duration::oneHour, now);
    auto early = make(now.addSecs(600));
    EXPECT_TRUE(early->isPaused());
    EXPECT_EQ(clock.pendingSleepers(), 1);
}

TEST_F(LumavertPauseTest, AStaleOrNonsenseStoredValueStartsUnpausedAndStaysUntilTheNextPersist)
{
    const QDateTime now = berlinTime(2026, 6, 10, 14, 0);
    for (const QVariant& value : { QVariant(double(now.addSecs(-1).toSecsSinceEpoch())),
             QVariant(0.0), QVariant(-5.0), QVariant(QStringLiteral("tomorrow")) }) {
        defaults->set(QString::fromLatin1(LumavertPause::defaultsKey), value);
        auto pause = make(now);
        EXPECT_FALSE(pause->pausedUntil()) << value.toString().toStdString();
        EXPECT_TRUE(defaults->contains(QString::fromLatin1(LumavertPause::defaultsKey)));
        pause->persist();
        EXPECT_FALSE(defaults->contains(QString::fromLatin1(LumavertPause::defaultsKey)));
    }
}

TEST_F(LumavertPauseTest, TheEndIsShownToTheMinuteInEveryLocale)
{
    // The C locale, a session without a language, writes seconds in its short time.
    const std::pair<QLocale, const char*> cases[] = {
        { QLocale::c(), "Paused until 10:12" },
        { QLocale(QLocale::German, QLocale::Germany), "Paused until 10:12" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), "Paused until 10:12" },
        { english, "Paused until 10:12\u202fAM" },
    };
    for (const auto& [locale, expected] : cases) {
        QDateTime now(QDate(2026, 6, 10), QTime(9, 12, 18), berlin);
        auto pause = make(now, locale);
        pause->pause(LumavertPause::Duration::oneHour, now);
        QString label = pause->label();
        label.replace(QChar(u' '), QChar(0x202f));
        EXPECT_EQ(label, QString::fromUtf8(expected).replace(QChar(u' '), QChar(0x202f)))
            << locale.name().toStdString();
    }
}

} // namespace
} // namespace lumavert
