#include "app/transcribe/TranscribeAudio.h"

#include "platform/linux/BwrapMediaSandbox.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The sandboxed decoder decides what plays: files made here by the encoder, and one that is not
// media at all.
class DecoderPlayableCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "no ffmpeg";
        if (!QFile::exists(QStringLiteral("/usr/bin/bwrap")))
            GTEST_SKIP() << "no bubblewrap";
        ASSERT_TRUE(folder.isValid());
    }

    QString make(const QString& name, const QStringList& input)
    {
        const QString path = folder.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            QStringList { QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                QStringLiteral("error"), QStringLiteral("-y") }
                + input + QStringList { path });
        EXPECT_TRUE(ffmpeg.waitForFinished(30000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }
    QString tone(const QString& name)
    {
        return make(name,
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=300:duration=1") });
    }

    QTemporaryDir folder;
    DecoderPlayableCheck check { std::make_shared<BwrapMediaSandbox>() };
};

TEST_F(DecoderPlayableCheckTest, AudioPlaysAndAVideoWithoutSoundDoesNot)
{
    EXPECT_TRUE(check.hasPlayableAudio(tone(QStringLiteral("tone.m4a"))));
    EXPECT_TRUE(check.hasPlayableAudio(tone(QStringLiteral("note.opus"))));
    const QString silentVideo = make(QStringLiteral("clip.mp4"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=duration=1:size=64x64:rate=10"), QStringLiteral("-an") });
    EXPECT_FALSE(check.hasPlayableAudio(silentVideo));
    EXPECT_FALSE(check.hasPlayableAudio(folder.filePath(QStringLiteral("missing.m4a"))));
}

TEST_F(DecoderPlayableCheckTest, AFileThatChangesIsAskedAgain)
{
    const QString path = tone(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(check.hasPlayableAudio(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(2048, 'x'));
    file.close();
    EXPECT_FALSE(check.hasPlayableAudio(path)) << "a remembered answer is for the file it was";
}

} // namespace
} // namespace lumavert
