#include "platform/linux/SphinxSpeechClassifier.h"

#include "core/cloud/PcmAudioFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

namespace lumavert {
namespace {

constexpr int kRate = SpeechClassifier::sampleRate;
const QString kTestData = QStringLiteral("/usr/share/pocketsphinx/test/data/");

std::vector<qint16> fromBytes(const QByteArray& bytes)
{
    std::vector<qint16> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Debian's test recordings: raw, or WAV at 16 kHz mono.
std::vector<qint16> recording(const QString& name)
{
    QFile file(kTestData + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (name.endsWith(QLatin1String(".wav"))) {
        const qsizetype data = bytes.indexOf("data");
        bytes = data < 0 ? QByteArray() : bytes.mid(data + 8);
    }
    return fromBytes(bytes);
}

// A synthetic voice, made at the classifier's rate.
std::vector<qint16> spoken(const QString& text)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        return {};
    QProcess speak;
    QProcess convert;
    speak.setStandardOutputProcess(&convert);
    speak.start(QStringLiteral("espeak-ng"), { QStringLiteral("--stdout"), text });
    convert.start(QStringLiteral("sox"),
        { QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-"), QStringLiteral("-r"),
            QString::number(kRate), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
            QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed"),
            QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-") });
    speak.waitForFinished(30000);
    convert.waitForFinished(30000);
    return fromBytes(convert.readAllStandardOutput());
}

std::vector<qint16> silence(double seconds)
{
    return std::vector<qint16>(std::size_t(seconds * kRate), 0);
}

std::vector<qint16> tone(double hertz, double seconds)
{
    std::vector<qint16> samples(std::size_t(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(12000 * std::sin(2 * std::numbers::pi * hertz * double(i) / kRate));
    return samples;
}

// A melody of sawtooth notes in a voice's range, 0.3 s each with soft edges, twice over.
std::vector<qint16> melody()
{
    const double notes[]
        = { 130.8, 164.8, 196.0, 261.6, 220.0, 174.6, 146.8, 196.0, 164.8, 130.8, 196.0, 246.9 };
    std::vector<qint16> samples;
    for (int round = 0; round < 2; ++round) {
        for (const double hertz : notes) {
            const auto length = std::size_t(0.3 * kRate);
            for (std::size_t i = 0; i < length; ++i) {
                const double phase = std::fmod(hertz * double(i) / kRate, 1.0);
                const double edge = std::min({ 1.0, double(i) / 160, double(length - i) / 800 });
                samples.push_back(qint16(10000 * edge * (2 * phase - 1)));
            }
        }
    }
    return samples;
}

std::vector<qint16> joined(std::initializer_list<std::vector<qint16>> parts)
{
    std::vector<qint16> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

double highest(const std::vector<std::optional<double>>& windows)
{
    double top = 0;
    for (const auto& window : windows)
        top = std::max(top, window.value_or(0));
    return top;
}

// Speech, recorded or synthetic, clears the dictation's bar of 0.5; silence, a steady tone
// and a melody stay under it.
TEST(SphinxSpeechClassifier, HearsSpeechAndNotSilenceToneOrMusic)
{
    const SphinxSpeechClassifier classifier;
    ASSERT_TRUE(classifier.speechWindows(silence(1))) << "pocketsphinx is not installed";
    struct Case
    {
        const char* name;
        std::vector<qint16> samples;
        bool speech;
    };
    const std::vector<qint16> commands = recording(QStringLiteral("goforward.raw"));
    const std::vector<qint16> reading
        = recording(QStringLiteral("librivox/sense_and_sensibility_01_austen_64kb-0880.wav"));
    const std::vector<qint16> voice
        = spoken(QStringLiteral("Please send the report to the team by Friday afternoon."));
    ASSERT_FALSE(commands.empty() || reading.empty()) << "pocketsphinx-testdata is not installed";
    ASSERT_FALSE(voice.empty()) << "espeak-ng and sox are needed";
    const Case cases[] = {
        { "spoken commands", commands, true },
        { "a book read aloud", reading, true },
        { "a synthetic voice", voice, true },
        { "silence", silence(3), false },
        { "a steady 200 Hz tone", tone(200, 3), false },
        { "a steady 440 Hz tone", tone(440, 3), false },
        { "a melody", melody(), false },
        { "a tone, then a melody", joined({ tone(200, 2), melody() }), false },
    };
    for (const Case& c : cases) {
        const auto windows = classifier.speechWindows(c.samples);
        ASSERT_TRUE(windows) << c.name;
        // 0.975 s windows, half overlapping.
        const auto expected
            = std::size_t(std::ceil(std::max(0.0, double(c.samples.size()) - 15600) / 7800)) + 1;
        EXPECT_NEAR(double(windows->size()), double(expected), 1.0) << c.name;
        const double likelihood = highest(*windows);
        if (c.speech)
            EXPECT_GE(likelihood, 0.5) << c.name;
        else
            EXPECT_LT(likelihood, 0.5) << c.name;
        EXPECT_GE(likelihood, 0.0) << c.name;
        EXPECT_LE(likelihood, 1.0) << c.name;
    }
}

// A few words in a long quiet recording decide it: the windows around them hear speech, the
// others don't.
TEST(SphinxSpeechClassifier, OneSpokenMomentInAQuietRecordingIsHeard)
{
    const SphinxSpeechClassifier classifier;
    const std::vector<qint16> commands = recording(QStringLiteral("goforward.raw"));
    ASSERT_FALSE(commands.empty()) << "pocketsphinx-testdata is not installed";
    const auto windows = classifier.speechWindows(joined({ silence(6), commands, silence(6) }));
    ASSERT_TRUE(windows);
    ASSERT_GT(windows->size(), 20u);
    EXPECT_GE(highest(*windows), 0.5);
    EXPECT_LT(windows->front().value_or(0), 0.5);
    EXPECT_LT(windows->back().value_or(0), 0.5);
}

// A dictation or call is kept at 48 kHz stereo; brought to the classifier's rate it is heard as
// the same sounds.
TEST(SphinxSpeechClassifier, ATakeKeptAtCallRateIsHeardOnceBroughtToItsRate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        GTEST_FAIL() << "sox is needed";
    QProcess convert;
    convert.start(QStringLiteral("sox"),
        { QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"), QString::number(kRate),
            QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"),
            QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"),
            kTestData + QStringLiteral("goforward.raw"), QStringLiteral("-t"),
            QStringLiteral("raw"), QStringLiteral("-r"), QStringLiteral("48000"),
            QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-") });
    ASSERT_TRUE(convert.waitForFinished(30000));
    const std::vector<qint16> speech = fromBytes(convert.readAllStandardOutput());
    ASSERT_GT(speech.size(), 48000u * 2) << "pocketsphinx-testdata is not installed";
    std::vector<qint16> hum(48000 * 2 * 3);
    for (std::size_t i = 0; i < hum.size(); ++i)
        hum[i] = qint16(12000 * std::sin(2 * std::numbers::pi * 200 * double(i / 2) / 48000));

    QTemporaryDir folder;
    const SphinxSpeechClassifier classifier;
    for (const auto& [name, samples, heard] :
        { std::tuple { "speech", speech, true }, std::tuple { "a steady tone", hum, false } }) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".caf"));
        ASSERT_TRUE(PcmAudioFile::writeCaf(path, 48000, 2, samples));
        const auto mono = PcmAudioFile::readMono(path, kRate);
        ASSERT_TRUE(mono) << name;
        EXPECT_NEAR(double(mono->size()), double(samples.size()) / 6, 2) << name;
        const auto windows = classifier.speechWindows(*mono);
        ASSERT_TRUE(windows) << name;
        EXPECT_EQ(highest(*windows) >= 0.5, heard) << name << ": " << highest(*windows);
    }
}

TEST(SphinxSpeechClassifier, TooShortOrMissingLibraryGivesNoWindows)
{
    const SphinxSpeechClassifier classifier;
    const auto none = classifier.speechWindows(silence(0.01));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    const SphinxSpeechClassifier missing("libpocketsphinx-that-is-not-there.so");
    EXPECT_EQ(missing.speechWindows(silence(1)), std::nullopt);
}

} // namespace
} // namespace lumavert
