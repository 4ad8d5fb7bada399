#include "app/pill/EarconPlayer.h"

#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeCuePlayer.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/LogLines.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Reads a canonical WAV header: format, channels, rate, bits, and the data's length in bytes.
struct WavInfo
{
    int format = 0, channels = 0, rate = 0, bits = 0;
    qint64 dataBytes = 0;
};

std::optional<WavInfo> readWav(const QByteArray& bytes)
{
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto u16
        = [&](qsizetype at) { return int(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    const auto u32 = [&](qsizetype at) { return qint64(u16(at)) | qint64(u16(at + 2)) << 16; };
    WavInfo info;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = u32(at + 4);
        if (id == "fmt ") {
            info.format = u16(at + 8);
            info.channels = u16(at + 10);
            info.rate = int(u32(at + 12));
            info.bits = u16(at + 22);
        } else if (id == "data") {
            info.dataBytes = size;
        }
        at += 8 + size + (size & 1);
    }
    return info;
}

TEST(EarconPlayerTest, everyCueIsAShortPcmSoundBuiltIn)
{
    for (const EarconPlayer::Earcon earcon : EarconPlayer::allEarcons) {
        const QString path = EarconPlayer::resource(earcon);
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto info = readWav(file.readAll());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format, 1);
        EXPECT_EQ(info->channels, 1);
        EXPECT_EQ(info->bits, 16);
        ASSERT_GT(info->rate, 0);
        const double seconds = double(info->dataBytes) / (info->rate * 2);
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 0.5);
    }
}

// Each cue reaches the process's cue player as its own resource's sound, from its beginning
// each time, and only while sounds are on.
TEST(EarconPlayerTest, eachCuePlaysItsOwnSoundThroughTheCuePlayerWhenSoundsAreOn)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    auto player = std::make_shared<FakeCuePlayer>();
    EarconPlayer cues(nullptr, player);
    for (const bool on : { true, false }) {
        SettingsStore().setSoundsEnabled(on);
        for (const EarconPlayer::Earcon earcon : EarconPlayer::allEarcons) {
            SCOPED_TRACE(EarconPlayer::resource(earcon).toStdString());
            player->played.clear();
            cues.play(earcon);
            cues.play(earcon);
            if (!on) {
                EXPECT_TRUE(player->played.empty());
                continue;
            }
            const auto expected = EarconPlayer::load(EarconPlayer::resource(earcon));
            ASSERT_TRUE(expected);
            ASSERT_EQ(player->played.size(), 2u);
            for (const auto& sound : player->played) {
                ASSERT_TRUE(sound);
                EXPECT_EQ(sound->sampleRate, expected->sampleRate);
                EXPECT_EQ(sound->channels, expected->channels);
                EXPECT_EQ(sound->samples, expected->samples);
            }
            // The same sound again, so that the player restarts it rather than adding a second.
            EXPECT_EQ(player->played[0], player->played[1]);
        }
    }
}

// A cue whose sound is missing stays silent, and one error line names its file; a file that
// is there but holds no sound is skipped without a line.
TEST(EarconPlayerTest, aMissingSoundIsNamedOnceInTheLog)
{
    QTemporaryFile notSound;
    ASSERT_TRUE(notSound.open());
    notSound.write("RIFF....WAVEjunk");
    notSound.close();
    test::LogLines logs;
    EXPECT_FALSE(EarconPlayer::load(QStringLiteral(":/earcons/missing-cue.wav")));
    EXPECT_FALSE(EarconPlayer::load(notSound.fileName()));
    const QStringList lines = logs.lines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("EarconPlayer: missing missing-cue.wav")))
        << lines[0].toStdString();
}
} // namespace
} // namespace lumavert
