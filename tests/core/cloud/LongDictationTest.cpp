#include "core/cloud/LongDictation.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/cloud/TimeoutPolicy.h"
#include "tests/core/cloud/FlacTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lumavert {
namespace {

// Points the system temporary directory at a private folder, so that a test can see every
// folder the cutter leaves there.
class PrivateTemp
{
public:
    PrivateTemp()
        : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toUtf8());
    }
    ~PrivateTemp() { qputenv("TMPDIR", m_old); }
    QStringList leftovers() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

std::vector<qint16> toneWithSilence(double seconds, double silenceFrom, double silenceLength)
{
    const auto frames = size_t(seconds * 16000);
    std::vector<qint16> out(frames);
    const auto quietStart = size_t(silenceFrom * 16000);
    const auto quietEnd = size_t((silenceFrom + silenceLength) * 16000);
    for (size_t i = 0; i < frames; ++i)
        out[i] = i >= quietStart && i < quietEnd
            ? 0
            : qint16(std::lround(10000 * std::sin(2 * std::numbers::pi * 440 * double(i) / 16000)));
    return out;
}

// A ten-minute recording with a second of silence at 300 s: two pieces, cut in that silence,
// that decode back to the recording, and no folder left behind.
TEST(LongDictation, cutsAtTheQuietPointIntoPiecesThatDecodeToTheRecording)
{
    QTemporaryDir dir;
    const auto samples = toneWithSilence(600, 300, 1);
    const QString caf = dir.filePath(QStringLiteral("audio.caf"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(caf, 16000, 1, samples));

    PrivateTemp temp;
    const auto pieces = LongDictation::pieces(caf);
    ASSERT_TRUE(pieces) << pieces.error().description.toStdString();
    EXPECT_TRUE(temp.leftovers().isEmpty()) << temp.leftovers().join(u' ').toStdString();
    ASSERT_EQ(pieces->size(), 2u);
    // The cut lies in the middle of the first 0.72 s of the silence.
    EXPECT_DOUBLE_EQ((*pieces)[0].seconds, 300.36);
    EXPECT_NEAR((*pieces)[0].seconds + (*pieces)[1].seconds, 600.0, 1e-9);

    std::vector<qint16> joined;
    for (const auto& piece : *pieces) {
        const auto decoded = test::decodeFlac(piece.flac);
        ASSERT_TRUE(decoded.ok);
        EXPECT_TRUE(decoded.md5Matched);
        EXPECT_EQ(decoded.sampleRate, 16000u);
        EXPECT_EQ(decoded.channels, 1u);
        EXPECT_DOUBLE_EQ(double(decoded.totalSamples) / 16000, piece.seconds);
        joined.insert(joined.end(), decoded.samples.begin(), decoded.samples.end());
    }
    EXPECT_TRUE(joined == samples);
}

TEST(LongDictation, shortAndEmptyRecordings)
{
    QTemporaryDir dir;
    PrivateTemp temp;

    const QString empty = dir.filePath(QStringLiteral("empty.caf"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(empty, 16000, 1, {}));
    const auto none = LongDictation::pieces(empty);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // A length that is not a multiple of the level window still makes one whole piece.
    const auto samples = test::makeNoise(16000 * 30 + 123, 4000);
    const QString shortCaf = dir.filePath(QStringLiteral("short.caf"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(shortCaf, 16000, 1, samples));
    const auto one = LongDictation::pieces(shortCaf);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_DOUBLE_EQ((*one)[0].seconds, double(samples.size()) / 16000);
    EXPECT_TRUE(test::decodeFlac((*one)[0].flac).samples == samples);

    EXPECT_TRUE(temp.leftovers().isEmpty());
}

// Failures are typed and leave no folder; several channels are refused rather than cut to one.
TEST(LongDictation, failuresLeaveNoFolder)
{
    QTemporaryDir dir;
    const QString stereo = dir.filePath(QStringLiteral("stereo.caf"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(stereo, 16000, 2, test::makeNoise(2 * 16000, 1000)));
    PrivateTemp temp;

    const auto notMono = LongDictation::pieces(stereo);
    ASSERT_FALSE(notMono);
    EXPECT_EQ(notMono.error().kind, LongDictation::Error::Kind::notMono);

    const auto missing = LongDictation::pieces(dir.filePath(QStringLiteral("missing.caf")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, LongDictation::Error::Kind::audio);

    EXPECT_TRUE(temp.leftovers().isEmpty());
}

TEST(LongDictation, joinStripsLabelsAndSpacesTexts)
{
    struct Case
    {
        const char* name;
        QStringList texts;
        QString expected;
    };
    const Case cases[] = {
        { "labelEmptyAndWord", { "text box: hello", "", "world" }, "hello world" },
        { "lineFeedNeedsNoSpace", { "first line\n", "second" }, "first line\nsecond" },
        { "onlyALabel", { "one", "Current Text Field:", "two" }, "one two" },
        { "labelAnyCaseAndSpacing", { "  TEXT   FIELD :  spoken words" }, "spoken words" },
        { "labelOnlyAtTheStart", { "the text box: stays" }, "the text box: stays" },
        { "allEmpty", { "", "  ", "\n" }, "" },
        { "nothing", {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LongDictation::join(c.texts), c.expected);
    }
}

TEST(TimeoutPolicy, formulasAndConstants)
{
    struct Case
    {
        double input;
        double translation;
        double overall;
    };
    const Case cases[] = {
        { 0, 4, 30 },
        { 60, 4.4, 45 },
        { 150, 5, 67.5 },
        { 540, 7.6, 165 },
        { 900, 10, 255 },
        { 2400, 20, 630 },
        { 10000, 20, 2530 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_DOUBLE_EQ(TimeoutPolicy::translation(c.input), c.translation);
        EXPECT_DOUBLE_EQ(TimeoutPolicy::overallDeadline(c.input), c.overall);
    }
    EXPECT_EQ(TimeoutPolicy::liveFinal, 6);
    EXPECT_EQ(TimeoutPolicy::connect, 5);
    EXPECT_EQ(TimeoutPolicy::timeToFirstByte, 10);
    EXPECT_EQ(TimeoutPolicy::interChunkStall, 10);
    EXPECT_EQ(TimeoutPolicy::slowStateUI, 3);
}

} // namespace
} // namespace lumavert
