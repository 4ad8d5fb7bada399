#include "platform/linux/QtMediaPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert {
namespace {

// The real player on the private desktop's sound server, over files the encoder makes here:
// both kinds of audio the application plays, a timeline with a missing piece, and a junk file.
class MediaPlayerProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "no ffmpeg to make the test files";
        ASSERT_TRUE(folder.isValid());
    }

    // A tone of `seconds`, encoded with `codec` into `name`.
    QString tone(const QString& name, const QString& codec, double seconds)
    {
        const QString path = folder.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                QStringLiteral("-c:a"), codec, path });
        EXPECT_TRUE(ffmpeg.waitForFinished(30000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }

    static bool wait(const std::function<bool()>& done, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Loads, seeks, plays at a rate, follows the ticks and reaches the end.
    void playsToTheEnd(const QString& path, double seconds)
    {
        QtMediaPlayer media;
        std::unique_ptr<MediaPlayback> playback = media.open(path);
        ASSERT_TRUE(playback);
        QSignalSpy ticks(playback.get(), &MediaPlayback::ticked);
        QSignalSpy ended(playback.get(), &MediaPlayback::ended);
        QSignalSpy failed(playback.get(), &MediaPlayback::failed);
        const double from = seconds - 1.2;
        playback->seek(from);
        playback->play(1.5f);
        ASSERT_TRUE(wait([&] { return ended.count() > 0 || failed.count() > 0; }, 10000));
        EXPECT_EQ(failed.count(), 0);
        ASSERT_EQ(ended.count(), 1);
        ASSERT_GE(ticks.count(), 2) << "a tick every tenth of a second while playing";
        const double first = ticks.first().at(0).toDouble();
        EXPECT_GE(first, from - 0.05) << "the seek took: playing began near its point";
        EXPECT_LE(ticks.last().at(0).toDouble(), seconds + 0.05);
    }

    QTemporaryDir folder;
};

TEST_F(MediaPlayerProbeTest, PlaysAnM4aFromASeekAtARateToItsEnd)
{
    playsToTheEnd(tone(QStringLiteral("tone.m4a"), QStringLiteral("aac"), 3), 3);
}

TEST_F(MediaPlayerProbeTest, PlaysOggOpusFromASeekAtARateToItsEnd)
{
    playsToTheEnd(tone(QStringLiteral("note.opus"), QStringLiteral("libopus"), 3), 3);
}

TEST_F(MediaPlayerProbeTest, PausingStopsTheTicks)
{
    QtMediaPlayer media;
    auto playback = media.open(tone(QStringLiteral("tone.m4a"), QStringLiteral("aac"), 4));
    QSignalSpy ticks(playback.get(), &MediaPlayback::ticked);
    playback->play(1.0f);
    ASSERT_TRUE(wait([&] { return ticks.count() >= 3; }, 5000));
    playback->pause();
    const double at = playback->position();
    const qsizetype count = ticks.count();
    wait([] { return false; }, 400);
    EXPECT_EQ(ticks.count(), count);
    EXPECT_NEAR(playback->position(), at, 0.05);
}

TEST_F(MediaPlayerProbeTest, AJunkFileFailsInsteadOfPlaying)
{
    const QString junk = folder.filePath(QStringLiteral("junk.m4a"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QtMediaPlayer media;
    auto playback = media.open(junk);
    QSignalSpy failed(playback.get(), &MediaPlayback::failed);
    QSignalSpy ended(playback.get(), &MediaPlayback::ended);
    playback->play(1.0f);
    EXPECT_TRUE(wait([&] { return failed.count() > 0; }, 5000));
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(MediaPlayerProbeTest, ATimelinePlaysItsMissingPieceAsSilence)
{
    const QString first = tone(QStringLiteral("first.m4a"), QStringLiteral("aac"), 1);
    const QString third = tone(QStringLiteral("third.m4a"), QStringLiteral("aac"), 1);
    QtMediaPlayer media;
    auto playback = media.openPieces({ { first, 0, 1 }, { std::nullopt, 1, 1 }, { third, 2, 1 } });
    ASSERT_TRUE(playback);
    QSignalSpy ticks(playback.get(), &MediaPlayback::ticked);
    QSignalSpy ended(playback.get(), &MediaPlayback::ended);
    playback->seek(0.5);
    playback->play(2.0f);
    ASSERT_TRUE(wait([&] { return ended.count() > 0; }, 10000));
    bool inSilence = false;
    bool inThird = false;
    double last = 0;
    for (const auto& tick : ticks) {
        const double at = tick.at(0).toDouble();
        EXPECT_GE(at, last - 0.05) << "the timeline only moves forwards";
        last = at;
        inSilence = inSilence || (at > 1.05 && at < 1.95);
        inThird = inThird || at > 2.05;
    }
    EXPECT_TRUE(inSilence);
    EXPECT_TRUE(inThird);
    EXPECT_LE(last, 3.05);
}

} // namespace
} // namespace lumavert
