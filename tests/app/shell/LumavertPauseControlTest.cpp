#include "app/shell/LumavertPauseControl.h"
#include "app/dictation/LumavertPause.h"
#include "app/shell/StatusCardModel.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(LumavertPauseControl, TheStatusCardPausesAndResumesTheRealPause)
{
    const QTimeZone zone("Europe/Berlin");
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock;
    clock.setWallTime(QDateTime(QDate(2026, 6, 10), QTime(14, 0), zone).toUTC());
    LumavertPause pause(defaults, clock, zone, QLocale(QLocale::English, QLocale::UnitedStates));
    LumavertPauseControl control(pause, clock);
    StatusCardModel card(&control);
    QSignalSpy changes(&card, &StatusCardModel::pauseChanged);

    card.pause(2);
    EXPECT_TRUE(card.paused());
    EXPECT_EQ(card.pauseLabel(), QStringLiteral("Paused"));
    EXPECT_TRUE(defaults->number(QString::fromLatin1(LumavertPause::defaultsKey)).has_value());

    card.resume();
    EXPECT_FALSE(card.paused());
    EXPECT_FALSE(defaults->number(QString::fromLatin1(LumavertPause::defaultsKey)).has_value())
        << "resuming removes the stored end time";

    card.pause(1);
    EXPECT_EQ(card.pauseLabel(), QStringLiteral("Paused until tomorrow"));
    EXPECT_GE(changes.size(), 3);
}

} // namespace
} // namespace lumavert
