#include "app/transcribe/TranscriptPlayer.h"

#include "core/foundation/NotificationCenter.h"
#include "tests/app/transcribe/KeptAudioFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumavert::test {
namespace {

struct CursorCase
{
    std::vector<double> starts;
    double time;
    std::optional<int> index;
};

class CursorTable : public ::testing::TestWithParam<CursorCase>
{
};

TEST_P(CursorTable, TakesTheHighestUnitBegun)
{
    const CursorCase& c = GetParam();
    TranscriptCursor cursor;
    cursor.setStarts(c.starts);
    cursor.update(c.time);
    EXPECT_EQ(cursor.index(), c.index);
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Starts, CursorTable,
    ::testing::Values(CursorCase { { 0, 2, 2, 5 }, 2.0, 2 }, CursorCase { { 0, 2, 2, 5 }, 1.9, 0 },
        CursorCase { { 0, 2, 2, 5 }, 10, 3 }, CursorCase { { 0, 2, 2, 5 }, -1, 0 },
        CursorCase { { 0, 2, 2, 5 }, 5, 3 }, CursorCase { { 1, 4 }, 0.5, 0 },
        CursorCase { { 1, 4 }, notANumber, 0 }, CursorCase { {}, 3, std::nullopt }));

TEST(TranscriptCursor, PublishesOnlyWhenTheUnitChanges)
{
    TranscriptCursor cursor;
    QSignalSpy changes(&cursor, &TranscriptCursor::indexChanged);
    cursor.update(1);
    EXPECT_EQ(changes.count(), 0) << "no starts and no index: nothing changed";
    cursor.setStarts({ 0, 2, 5 });
    EXPECT_EQ(cursor.index(), std::nullopt) << "new starts do not move the index by themselves";
    for (const double time : { 0.1, 0.2, 0.3, 1.9 })
        cursor.update(time);
    EXPECT_EQ(changes.count(), 1);
    cursor.update(2.1);
    cursor.update(2.2);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(cursor.indexValue(), 1);
    cursor.setStarts({});
    cursor.update(3);
    EXPECT_EQ(cursor.indexValue(), -1);
    EXPECT_EQ(changes.count(), 3);
}

class TranscriptPlayerTest : public KeptAudioFixture
{
protected:
    // A ready voice message of `duration` seconds with its kept copy.
    std::unique_ptr<TranscriptPlayer> playerWithCopy(double duration = 100)
    {
        item_ = saved(item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), duration));
        put(item_, QStringLiteral("audio.m4a"));
        return std::make_unique<TranscriptPlayer>(item_.id, playerServices());
    }
    FakeMediaPlayback& playback() { return *media->last(); }

    Meeting item_;
};

TEST_F(TranscriptPlayerTest, LoadsTheKeptCopy)
{
    auto player = playerWithCopy(42);
    EXPECT_TRUE(player->available());
    EXPECT_EQ(player->duration(), 42);
    EXPECT_EQ(player->time(), 0);
    EXPECT_FALSE(player->playing());
    ASSERT_EQ(media->opened.size(), 1u);
    EXPECT_EQ(media->opened[0], store().fileURL(item_.id, QStringLiteral("audio.m4a")));
}

TEST_F(TranscriptPlayerTest, AnUnreadableItemHasNothingToPlay)
{
    TranscriptPlayer player(QUuid::createUuid(), playerServices());
    EXPECT_FALSE(player.available());
    player.play(4.0);
    player.toggle();
    EXPECT_FALSE(player.playing());
    player.seek(3);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(media->opened.empty());
    EXPECT_TRUE(media->timelines.empty());
    EXPECT_EQ(voice.stops, 0);
}

TEST_F(TranscriptPlayerTest, AnItemWithoutAudioIsUnavailable)
{
    const Meeting meeting = saved(item());
    TranscriptPlayer player(meeting.id, playerServices());
    EXPECT_FALSE(player.available());
    EXPECT_EQ(player.duration(), 100) << "the length is the record's even without audio";
    player.seek(30);
    EXPECT_EQ(player.time(), 30) << "seeking moves only the time";
    player.toggle();
    EXPECT_FALSE(player.playing());
}

TEST_F(TranscriptPlayerTest, PlaysFromTheTimeSoughtWhilePaused)
{
    auto player = playerWithCopy();
    player->seek(30);
    EXPECT_EQ(player->time(), 30);
    EXPECT_TRUE(playback().seeks.empty()) << "the audio moves only when playing starts";
    player->play();
    EXPECT_TRUE(player->playing());
    EXPECT_TRUE(playback().playing);
    ASSERT_FALSE(playback().seeks.empty());
    EXPECT_EQ(playback().seeks.back(), 30);
    EXPECT_EQ(player->time(), 30);
}

TEST_F(TranscriptPlayerTest, SeekingClampsWhilePausedAndPlaysOnWhilePlaying)
{
    auto player = playerWithCopy();
    player->seek(250);
    EXPECT_EQ(player->time(), 100);
    player->seek(-4);
    EXPECT_EQ(player->time(), 0);
    player->play(10.0);
    player->seek(60);
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(playback().seeks.back(), 60);
    EXPECT_EQ(player->time(), 60);
}

struct StartCase
{
    double duration;
    std::optional<double> from;
    double start;
};

class PlayStarts : public TranscriptPlayerTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(PlayStarts, LandInsideTheItem)
{
    const StartCase& c = GetParam();
    auto player = playerWithCopy(c.duration);
    player->play(c.from);
    ASSERT_TRUE(player->playing());
    EXPECT_NEAR(player->time(), c.start, 1e-9);
    EXPECT_NEAR(playback().seeks.back(), c.start, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Starts, PlayStarts,
    ::testing::Values(StartCase { 100, 150.0, 99.95 }, StartCase { 100, 100.0, 99.95 },
        StartCase { 100, -3.0, 0 }, StartCase { 100, 42.5, 42.5 }, StartCase { 0.03, 0.02, 0 },
        StartCase { 100, std::nullopt, 0 }, StartCase { 100, notANumber, 0 }));

TEST_F(TranscriptPlayerTest, NothingPlaysWhileAMeetingRecords)
{
    auto player = playerWithCopy();
    phase.record();
    player->play(5.0);
    player->toggle();
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(playback().playing);
    EXPECT_TRUE(playback().seeks.empty());
    EXPECT_EQ(voice.stops, 0);
}

TEST_F(TranscriptPlayerTest, AVoiceMessageStopsBeforeTheItemPlays)
{
    auto player = playerWithCopy();
    player->toggle();
    EXPECT_EQ(voice.stops, 1);
    EXPECT_TRUE(player->playing());
}

TEST_F(TranscriptPlayerTest, ADictationStartingPausesEveryPlayer)
{
    auto first = playerWithCopy();
    FakeMediaPlayback& firstAudio = playback();
    auto second = playerWithCopy();
    first->play(10.0);
    second->play(20.0);
    firstAudio.tick(12.3);
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(TranscriptPlayer::shouldStopNotification));
    EXPECT_FALSE(first->playing());
    EXPECT_FALSE(second->playing());
    EXPECT_FALSE(firstAudio.playing);
    EXPECT_EQ(first->time(), 12.3) << "the time keeps the last tick";
    firstAudio.tick(13);
    EXPECT_EQ(first->time(), 12.3) << "a tick after the pause changes nothing";
    first->toggle();
    EXPECT_TRUE(first->playing());
    EXPECT_EQ(firstAudio.seeks.back(), 12.3);
}

TEST_F(TranscriptPlayerTest, TicksMoveTheTimeAndTheCursorWhilePlaying)
{
    auto player = playerWithCopy(10);
    player->cursor()->setStarts({ 0, 3, 6 });
    player->play(0.0);
    QSignalSpy indices(player->cursor(), &TranscriptCursor::indexChanged);
    for (const double at : { 0.1, 0.2, 3.1, 3.2, 6.5 })
        playback().tick(at);
    EXPECT_EQ(player->time(), 6.5);
    EXPECT_EQ(player->cursor()->index(), 2);
    EXPECT_EQ(indices.count(), 2);
    playback().tick(10.4);
    EXPECT_EQ(player->time(), 10) << "a tick past the end is held at the length";
    playback().tick(-1);
    EXPECT_EQ(player->time(), 0);
}

struct ToggleCase
{
    double time;
    double start;
};

class ToggleStarts : public TranscriptPlayerTest, public ::testing::WithParamInterface<ToggleCase>
{
};

TEST_P(ToggleStarts, RestartNearTheEnd)
{
    auto player = playerWithCopy(100);
    player->seek(GetParam().time);
    player->toggle();
    ASSERT_TRUE(player->playing());
    EXPECT_NEAR(playback().seeks.back(), GetParam().start, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Times, ToggleStarts,
    ::testing::Values(ToggleCase { 99.9, 0 }, ToggleCase { 100, 0 }, ToggleCase { 99.7, 99.7 },
        ToggleCase { 0, 0 }, ToggleCase { 50, 50 }));

TEST_F(TranscriptPlayerTest, TheEndStopsAtTheLengthAndTheNextToggleStartsOver)
{
    auto player = playerWithCopy(100);
    player->cursor()->setStarts({ 0, 50 });
    player->play(95.0);
    playback().tick(99.88);
    playback().finish();
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->time(), 100) << "the end may come early; the time is the length";
    EXPECT_EQ(player->cursor()->index(), 1);
    player->toggle();
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(playback().seeks.back(), 0);
}

TEST_F(TranscriptPlayerTest, ARateWhilePausedWaitsForThePlay)
{
    auto player = playerWithCopy();
    QSignalSpy rates(player.get(), &TranscriptPlayer::rateChanged);
    player->setRate(1.5f);
    EXPECT_EQ(player->rate(), 1.5f);
    EXPECT_EQ(rates.count(), 1);
    EXPECT_TRUE(playback().rates.empty()) << "nothing reaches the audio while paused";
    player->toggle();
    ASSERT_EQ(playback().rates.size(), 1u);
    EXPECT_EQ(playback().rates.back(), 1.5f);
    player->setRate(2.0f);
    EXPECT_EQ(playback().rates.back(), 2.0f) << "while playing the rate applies at once";
}

TEST_F(TranscriptPlayerTest, PlayingAfterStopBringsBackTicksAndTheEnd)
{
    auto player = playerWithCopy(20);
    player->play(1.0);
    player->stop();
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(playback().playing);
    playback().tick(5);
    EXPECT_EQ(player->time(), 1) << "stopped: ticks are not followed";
    player->play(2.0);
    playback().tick(4);
    EXPECT_EQ(player->time(), 4);
    playback().finish();
    EXPECT_FALSE(player->playing()) << "else `playing` would stay true after the end";
    EXPECT_EQ(player->time(), 20);
}

TEST_F(TranscriptPlayerTest, ABackendFailureMeansNoAudio)
{
    auto player = playerWithCopy();
    QSignalSpy availability(player.get(), &TranscriptPlayback::availableChanged);
    player->play(3.0);
    playback().fail();
    EXPECT_FALSE(player->available());
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(availability.count(), 1);
    player->toggle();
    EXPECT_FALSE(player->playing());
}

TEST_F(TranscriptPlayerTest, LoadingAgainAfterTheAudioWentFindsNothing)
{
    auto player = playerWithCopy();
    player->play(3.0);
    QFile::remove(store().fileURL(item_.id, QStringLiteral("audio.m4a")));
    player->load();
    EXPECT_FALSE(player->available());
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(media->last(), nullptr) << "the old audio is released";
}

TEST_F(TranscriptPlayerTest, TheMeetingPageDrivesItThroughItsInterface)
{
    auto player = playerWithCopy();
    TranscriptPlayback& playback = *player;
    QSignalSpy playing(&playback, &TranscriptPlayback::playingChanged);
    playback.play(7);
    EXPECT_TRUE(playback.playing());
    EXPECT_EQ(player->time(), 7);
    playback.pause();
    EXPECT_FALSE(playback.playing());
    EXPECT_EQ(playing.count(), 2);
}

TEST_F(TranscriptPlayerTest, AnOwnFileOutsideImportsPlaysWhenThereIsNoCopy)
{
    Meeting meeting = item();
    meeting.sourcePath = write(root.filePath(QStringLiteral("Music/note.opus")));
    playable->playable.insert(*meeting.sourcePath);
    saved(meeting);
    TranscriptPlayer player(meeting.id, playerServices());
    EXPECT_TRUE(player.available());
    ASSERT_EQ(media->opened.size(), 1u);
    EXPECT_EQ(media->opened[0], *meeting.sourcePath);
}

class PieceTimeline : public TranscriptPlayerTest
{
protected:
    // A recording cut at 10 s, 25 s and 40 s (16 kHz samples).
    Meeting recording()
    {
        Meeting meeting = saved(item(Meeting::Kind::recording, Meeting::Status::ready(), 40));
        store().saveCuts({ 160000, 400000, 640000 }, meeting.id);
        return meeting;
    }
    QString piece(const Meeting& meeting, int index, const QByteArray& bytes = "audio")
    {
        return write(store().pieceAudioURL(meeting.id, index), bytes);
    }
};

TEST_F(PieceTimeline, AMissingMiddlePieceIsSilenceOfItsLength)
{
    const Meeting meeting = recording();
    const QString first = piece(meeting, 0);
    const QString third = piece(meeting, 2);
    TranscriptPlayer player(meeting.id, playerServices());
    EXPECT_TRUE(player.available());
    ASSERT_EQ(media->timelines.size(), 1u);
    const std::vector<MediaPlayback::Piece> expected {
        { first, 0, 10 },
        { std::nullopt, 10, 15 },
        { third, 25, 15 },
    };
    EXPECT_EQ(media->timelines[0], expected);
}

TEST_F(PieceTimeline, AnEmptyPieceFileIsSilenceToo)
{
    const Meeting meeting = recording();
    piece(meeting, 0, QByteArray());
    const QString second = piece(meeting, 1);
    const auto pieces = TranscriptPlayer::pieceComposition(store(), meeting.id);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 3u);
    EXPECT_EQ((*pieces)[0].path, std::nullopt);
    EXPECT_EQ((*pieces)[1].path, second);
    EXPECT_EQ((*pieces)[2].path, std::nullopt);
}

TEST_F(PieceTimeline, CutsWithoutAnyPieceFileGiveNoAudio)
{
    const Meeting meeting = recording();
    TranscriptPlayer player(meeting.id, playerServices());
    EXPECT_FALSE(player.available());
    EXPECT_TRUE(media->timelines.empty());
}

TEST_F(PieceTimeline, AnEndBeforeItsStartIsAnEmptyPiece)
{
    const Meeting meeting = saved(item(Meeting::Kind::recording));
    store().saveCuts({ 32000, 16000, 48000 }, meeting.id);
    piece(meeting, 2);
    const auto pieces = TranscriptPlayer::pieceComposition(store(), meeting.id);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 3u);
    EXPECT_EQ((*pieces)[1].start, 2);
    EXPECT_EQ((*pieces)[1].length, 0);
    EXPECT_EQ((*pieces)[2].start, 1) << "a piece starts where the one before it was cut";
    EXPECT_EQ((*pieces)[2].length, 2);
}

} // namespace
} // namespace lumavert::test
