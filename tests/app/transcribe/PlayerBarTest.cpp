#include "app/transcribe/PlayerBar.h"

#include "tests/app/transcribe/KeptAudioFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace lumavert::test {
namespace {

struct TimeCase
{
    double seconds;
    const char* text;
};

class TimeTexts : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(TimeTexts, ReadAsMinutesThenHours)
{
    EXPECT_EQ(PlayerBar::timeText(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Times, TimeTexts,
    ::testing::Values(TimeCase { 0, "0:00" }, TimeCase { 59.9, "0:59" }, TimeCase { 61, "1:01" },
        TimeCase { 600, "10:00" }, TimeCase { 3599.9, "59:59" }, TimeCase { 3600, "1:00:00" },
        TimeCase { 3725, "1:02:05" }, TimeCase { 36000 + 61, "10:01:01" }, TimeCase { -5, "0:00" },
        TimeCase { std::numeric_limits<double>::quiet_NaN(), "0:00" }));

TEST(PlayerBarSpeeds, OfferFourInOrder)
{
    PlayerBar bar;
    EXPECT_EQ(bar.speedTitles(),
        (QStringList { QStringLiteral("1×"), QStringLiteral("1.25×"), QStringLiteral("1.5×"),
            QStringLiteral("2×") }));
    EXPECT_EQ(PlayerBar::speedLabel(0.75f), QStringLiteral("0.75×"));
}

struct SeekCase
{
    double x;
    double width;
    double total;
    double value;
};

class SeekValues : public ::testing::TestWithParam<SeekCase>
{
};

TEST_P(SeekValues, ClampToTheTrack)
{
    const SeekCase& c = GetParam();
    EXPECT_DOUBLE_EQ(PlayerBar::seekValue(c.x, c.width, c.total), c.value);
}

INSTANTIATE_TEST_SUITE_P(Points, SeekValues,
    ::testing::Values(SeekCase { 50, 200, 100, 25 }, SeekCase { -30, 200, 100, 0 },
        SeekCase { 260, 200, 100, 100 }, SeekCase { 200, 200, 0.1, 0.1 },
        SeekCase { 10, 0, 100, 0 }, SeekCase { 10, -4, 100, 0 }));

TEST(PlayerBarKnob, StaysInsideTheTrack)
{
    EXPECT_EQ(PlayerBar::knobX(0, 200), 0);
    EXPECT_EQ(PlayerBar::knobX(0.01, 200), 0) << "near the start the knob does not leave the left";
    EXPECT_EQ(PlayerBar::knobX(0.5, 200), 94);
    EXPECT_EQ(PlayerBar::knobX(1, 200), 188) << "at the end its left edge is at W - 12";
}

class PlayerBarTest : public KeptAudioFixture
{
protected:
    std::unique_ptr<TranscriptPlayer> player(double duration = 100, bool withAudio = true)
    {
        const Meeting meeting
            = saved(item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), duration));
        if (withAudio)
            put(meeting, QStringLiteral("audio.m4a"));
        return std::make_unique<TranscriptPlayer>(meeting.id, playerServices());
    }
};

TEST_F(PlayerBarTest, ALengthOfZeroScrubsOverATenthOfASecond)
{
    auto audio = player(0);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    EXPECT_EQ(bar.durationLabel(), QStringLiteral("0:00"));
    EXPECT_DOUBLE_EQ(bar.total(), 0.1);
    EXPECT_EQ(bar.knobOffset(300), 0);
    bar.scrubEnd(300, 300);
    EXPECT_LE(audio->time(), 0.1);
}

TEST_F(PlayerBarTest, WhileDraggingTheBarShowsTheDraggedPosition)
{
    auto audio = player(100);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    audio->play(10.0);
    bar.scrubTo(150, 200);
    EXPECT_TRUE(bar.isScrubbing());
    EXPECT_EQ(bar.timeLabel(), QStringLiteral("1:15"));
    media->last()->tick(11);
    EXPECT_EQ(bar.timeLabel(), QStringLiteral("1:15")) << "the player's own time is not shown";
    EXPECT_EQ(media->last()->seeks.back(), 10) << "only the release seeks";
    bar.scrubTo(400, 200);
    EXPECT_EQ(bar.shownTime(), 100) << "dragging past the end stops at the total";
    bar.scrubTo(-10, 200);
    EXPECT_EQ(bar.shownTime(), 0);
    bar.scrubEnd(50, 200);
    EXPECT_FALSE(bar.isScrubbing());
    EXPECT_EQ(media->last()->seeks.back(), 25);
    EXPECT_TRUE(audio->playing()) << "a seek while playing plays on";
    EXPECT_EQ(bar.timeLabel(), QStringLiteral("0:25"));
}

TEST_F(PlayerBarTest, ReleasingWhilePausedOnlyMovesTheTime)
{
    auto audio = player(100);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    bar.scrubTo(100, 200);
    bar.scrubEnd(100, 200);
    EXPECT_FALSE(audio->playing());
    EXPECT_EQ(audio->time(), 50);
    EXPECT_DOUBLE_EQ(bar.fraction(), 0.5);
}

TEST_F(PlayerBarTest, AccessibilityStepsCrossTheTrackInTwenty)
{
    auto audio = player(100);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    bar.adjust(true);
    EXPECT_DOUBLE_EQ(audio->time(), 5);
    for (int i = 0; i < 25; ++i)
        bar.adjust(true);
    EXPECT_DOUBLE_EQ(audio->time(), 100);
    bar.adjust(false);
    EXPECT_DOUBLE_EQ(audio->time(), 95);
    audio->seek(2);
    bar.adjust(false);
    EXPECT_DOUBLE_EQ(audio->time(), 0);
}

TEST_F(PlayerBarTest, ChoosingASpeedWhilePausedShowsAtOnceAndPlaysAtIt)
{
    auto audio = player(100);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    EXPECT_EQ(bar.speedText(), QStringLiteral("1×"));
    QSignalSpy changes(&bar, &PlayerBar::changed);
    bar.chooseSpeed(2);
    EXPECT_EQ(bar.speedText(), QStringLiteral("1.5×"));
    EXPECT_GE(changes.count(), 1);
    bar.chooseSpeed(9);
    EXPECT_EQ(audio->rate(), 1.5f);
    bar.toggle();
    EXPECT_EQ(media->last()->rates.back(), 1.5f);
}

TEST_F(PlayerBarTest, ThePlayButtonFollowsThePlayer)
{
    auto audio = player(100);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    EXPECT_EQ(bar.playPauseIcon(), QStringLiteral("play.fill"));
    EXPECT_EQ(bar.playPauseLabel(), QStringLiteral("Play"));
    bar.toggle();
    EXPECT_EQ(bar.playPauseIcon(), QStringLiteral("pause.fill"));
    EXPECT_EQ(bar.playPauseLabel(), QStringLiteral("Pause"));
    media->last()->finish();
    EXPECT_EQ(bar.playPauseLabel(), QStringLiteral("Play"));
}

TEST_F(PlayerBarTest, WithoutAudioItSaysWhy)
{
    auto audio = player(100, false);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    EXPECT_FALSE(bar.available());
    EXPECT_EQ(bar.missingText(),
        QStringLiteral("The audio isn't on this computer any more. The text is kept."));
    bar.setRemoved(true);
    EXPECT_EQ(bar.missingText(), QStringLiteral("The audio was deleted. The text is kept."));
}

TEST_F(PlayerBarTest, TheBarSwitchesWhenTheAudioGoes)
{
    auto audio = player(100);
    PlayerBar bar;
    bar.setPlayer(audio.get());
    ASSERT_TRUE(bar.available());
    QSignalSpy changes(&bar, &PlayerBar::changed);
    media->last()->fail();
    EXPECT_FALSE(bar.available());
    EXPECT_GE(changes.count(), 1);
    audio.reset();
    EXPECT_FALSE(bar.available()) << "a released player leaves an empty bar";
    bar.toggle();
}

} // namespace
} // namespace lumavert::test
