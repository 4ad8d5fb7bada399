#include "core/cloud/FLACEncoder.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/cloud/flac/Kernels.h"
#include "tests/core/cloud/FlacTestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace lumavert {
namespace {

using test::decodeFlacFile;
using test::flacToolAccepts;

struct SignalCase
{
    const char* name;
    int rate;
    int channels;
    std::function<std::vector<qint16>(const QString& folder)> make;
};

std::vector<qint16> interleave(const std::vector<qint16>& left, const std::vector<qint16>& right)
{
    std::vector<qint16> out;
    out.reserve(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

const SignalCase kSignals[] = {
    { "silence", 16000, 1, [](const QString&) { return std::vector<qint16>(20000, 0); } },
    { "sine", 16000, 1,
        [](const QString&) { return test::makeSine(16000, 1, 16000, 440, 12000); } },
    { "whiteNoise", 16000, 1, [](const QString&) { return test::makeNoise(12345, 32767); } },
    { "speech", 16000, 1,
        [](const QString& folder) {
            return test::makeSpeech(
                folder, QStringLiteral("The quick brown fox jumps over the lazy dog, twice."));
        } },
    // Lengths that are not a multiple of the block: one short of it, one over, and a prime.
    { "oddLengthBelowBlock", 16000, 1,
        [](const QString&) { return test::makeSine(4095, 1, 16000, 300, 8000); } },
    { "oddLengthAboveBlock", 16000, 1,
        [](const QString&) { return test::makeSine(4097, 1, 16000, 300, 8000); } },
    { "oddLengthPrime", 16000, 1, [](const QString&) { return test::makeNoise(10007, 900, 7); } },
    { "oneSample", 16000, 1, [](const QString&) { return std::vector<qint16> { -1234 }; } },
    { "twoSamples", 16000, 1,
        [](const QString&) {
            return std::vector<qint16> { 5, -32768 };
        } },
    { "fullScaleSquare", 16000, 1,
        [](const QString&) {
            std::vector<qint16> v(9000);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = (i / 20) % 2 ? 32767 : -32768;
            return v;
        } },
    // Low bits always zero, as in audio widened from 8 bits.
    { "wastedBits", 16000, 1,
        [](const QString&) {
            auto v = test::makeSine(8192, 1, 16000, 200, 20000);
            for (auto& s : v)
                s = qint16(s & ~0xFF);
            return v;
        } },
    { "stereoSine48k", 48000, 2,
        [](const QString&) { return test::makeSine(48000, 2, 48000, 440, 15000); } },
    { "stereoIdenticalChannels", 44100, 2,
        [](const QString&) {
            const auto mono = test::makeNoise(9000, 3000, 3);
            return interleave(mono, mono);
        } },
    { "stereoIndependentNoise", 22050, 2,
        [](const QString&) {
            return interleave(test::makeNoise(7000, 32767, 4), test::makeNoise(7000, 32767, 5));
        } },
    { "stereoOppositeExtremes", 16000, 2,
        [](const QString&) {
            std::vector<qint16> l(5000), r(5000);
            for (size_t i = 0; i < l.size(); ++i) {
                l[i] = (i / 7) % 2 ? 32767 : -32768;
                r[i] = qint16(-1 - l[i]);
            }
            return interleave(l, r);
        } },
    // Lone full-scale clicks in silence: Rice codes far longer than a machine word.
    { "clicksInSilence", 16000, 1,
        [](const QString&) {
            std::vector<qint16> v(12000, 0);
            for (size_t at : { 5u, 700u, 4100u, 4101u, 9000u })
                v[at] = at % 2 ? -32768 : 32767;
            return v;
        } },
    // Blocks too short for the linear predictor, and just long enough for it.
    { "shorterThanThePredictor", 16000, 1,
        [](const QString&) { return test::makeNoise(9, 3000, 12); } },
    { "justLongEnoughForThePredictor", 16000, 1,
        [](const QString&) { return test::makeSine(10, 1, 16000, 700, 20000); } },
    // A last block of 100 samples: partitions of 25, an odd count per partition.
    { "lastBlockOfOddPartitions", 16000, 1,
        [](const QString&) {
            auto v = test::makeSine(4196, 1, 16000, 250, 6000);
            const auto noise = test::makeNoise(v.size(), 300, 13);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = qint16(v[i] + noise[i]);
            return v;
        } },
    { "sixChannels", 11025, 6, [](const QString&) { return test::makeNoise(6 * 5000, 2000, 9); } },
    { "unusualRate", 37800, 1,
        [](const QString&) { return test::makeSine(6000, 1, 37800, 1000, 9000); } },
};

class FLACEncoderSignals : public ::testing::TestWithParam<SignalCase>
{
};

// Every kind of input decodes back to exactly its samples, with rate, channels, bit depth and
// MD5 right, and passes the reference tool's own test.
TEST_P(FLACEncoderSignals, decodesBitExactAndPassesReferenceTest)
{
    const SignalCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<qint16> samples = c.make(dir.path());
    ASSERT_FALSE(samples.empty()) << "could not make the input (espeak-ng and sox are needed)";
    const QString caf = dir.filePath(QStringLiteral("in.caf"));
    const QString flac = dir.filePath(QStringLiteral("out.flac"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(caf, c.rate, c.channels, samples));

    const auto output = FLACEncoder::encode(caf, flac);
    ASSERT_TRUE(output) << output.error().description.toStdString();
    EXPECT_EQ(output->url, flac);
    EXPECT_EQ(output->byteCount, QFileInfo(flac).size());
    EXPECT_GE(output->encodeSeconds, 0.0);

    const auto decoded = decodeFlacFile(flac);
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.md5Matched);
    EXPECT_EQ(decoded.sampleRate, unsigned(c.rate));
    EXPECT_EQ(decoded.channels, unsigned(c.channels));
    EXPECT_EQ(decoded.bitsPerSample, 16u);
    EXPECT_EQ(decoded.totalSamples, samples.size() / size_t(c.channels));
    EXPECT_TRUE(decoded.samples == samples) << "decoded samples differ";

    QString toolOutput;
    EXPECT_TRUE(flacToolAccepts(flac, &toolOutput)) << toolOutput.toStdString();
}

// The portable inner loops, which a processor with AVX2 never runs otherwise, give a stream that
// decodes to the same samples.
TEST_P(FLACEncoderSignals, portableKernelsDecodeBitExact)
{
    const SignalCase& c = GetParam();
    QTemporaryDir dir;
    const std::vector<qint16> samples = c.make(dir.path());
    ASSERT_FALSE(samples.empty());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FLACEncoder::StreamWriter writer(buffer, c.rate, c.channels, FLACEncoder::portableKernels());
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write(samples.data(), qint64(samples.size()) / c.channels));
    ASSERT_TRUE(writer.finish());
    const auto decoded = test::decodeFlac(buffer.data());
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.md5Matched);
    EXPECT_TRUE(decoded.samples == samples) << "decoded samples differ";
}

INSTANTIATE_TEST_SUITE_P(Inputs, FLACEncoderSignals, ::testing::ValuesIn(kSignals),
    [](const auto& info) { return std::string(info.param.name); });

// Compression that users of the reference encoder get: speech within a few percent of level 5,
// and far below the raw size (a predictor or Rice fault shows here first).
TEST(FLACEncoder, speechSizeIsCloseToReferenceLevel5)
{
    QTemporaryDir dir;
    const auto speech = test::makeSpeech(dir.path(),
        QStringLiteral("Please send the quarterly report to the finance team before Friday "
                       "afternoon, and copy everyone who joined the planning meeting."));
    ASSERT_GT(speech.size(), 16000u);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FLACEncoder::StreamWriter writer(buffer, 16000, 1);
    ASSERT_TRUE(writer.begin());
    // Uneven chunks, as a capture delivers them.
    size_t at = 0;
    for (size_t step = 1; at < speech.size(); step = step * 3 % 5000 + 1) {
        const size_t take = std::min(step, speech.size() - at);
        ASSERT_TRUE(writer.write(speech.data() + at, qint64(take)));
        at += take;
    }
    ASSERT_TRUE(writer.finish());

    const qint64 ours = buffer.size();
    const qint64 reference = test::libFlacLevel5Size(speech, 16000, 1);
    EXPECT_LT(double(ours), double(reference) * 1.03) << ours << " vs " << reference;
    EXPECT_LT(double(ours), double(speech.size() * 2) * 0.75);
    std::cout << "speech: ours " << ours << " B, reference level 5 " << reference << " B\n";

    const auto decoded = test::decodeFlac(buffer.data());
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.md5Matched);
    EXPECT_TRUE(decoded.samples == speech);
}

// Files from another writer: a 48 kHz stereo CAF and a WAV made by sox keep their rate and
// channels, and their samples.
TEST(FLACEncoder, encodesFilesWrittenBySox)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* file;
        QStringList soxFormat;
        int rate;
        int channels;
    };
    const Case cases[] = {
        { "tone.caf", { "-r", "48000", "-c", "2", "-b", "16" }, 48000, 2 },
        { "tone.wav", { "-r", "16000", "-c", "1", "-b", "16" }, 16000, 1 },
        { "tone24.wav", { "-r", "16000", "-c", "1", "-b", "24" }, 16000, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString in = dir.filePath(QString::fromLatin1(c.file));
        QStringList args { QStringLiteral("-n") };
        args << c.soxFormat << in << QStringLiteral("synth") << QStringLiteral("0.5")
             << QStringLiteral("sine") << QStringLiteral("440") << QStringLiteral("gain")
             << QStringLiteral("-3");
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), args), 0);
        auto pcm = PcmAudioFile::open(in);
        ASSERT_TRUE(pcm) << pcm.error().toStdString();
        std::vector<qint16> expected(size_t(pcm->length() * pcm->channels()));
        ASSERT_EQ(*pcm->read(expected.data(), pcm->length()), pcm->length());
        EXPECT_EQ(pcm->length(), c.rate / 2);

        const QString flac = dir.filePath(QStringLiteral("out.flac"));
        ASSERT_TRUE(FLACEncoder::encode(in, flac));
        const auto decoded = decodeFlacFile(flac);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.sampleRate, unsigned(c.rate));
        EXPECT_EQ(decoded.channels, unsigned(c.channels));
        EXPECT_TRUE(decoded.samples == expected);
    }
}

TEST(FLACEncoder, zeroFramesStillWritesAValidFile)
{
    QTemporaryDir dir;
    const QString caf = dir.filePath(QStringLiteral("empty.caf"));
    const QString flac = dir.filePath(QStringLiteral("empty.flac"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(caf, 16000, 1, {}));
    const auto output = FLACEncoder::encode(caf, flac);
    ASSERT_TRUE(output);
    EXPECT_GT(output->byteCount, 0);
    const auto decoded = decodeFlacFile(flac);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.totalSamples, 0u);
    EXPECT_TRUE(decoded.samples.empty());
    // A total of 0 in the stream header means "unknown" to the tool, so its only complaint about
    // an empty stream is that warning.
    QString toolOutput;
    EXPECT_TRUE(flacToolAccepts(flac, &toolOutput, false)) << toolOutput.toStdString();
    EXPECT_TRUE(toolOutput.contains(QStringLiteral("total number of samples")))
        << toolOutput.toStdString();
}

TEST(FLACEncoder, encodingAgainToTheSameOutputReplacesIt)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("long.caf"));
    const QString second = dir.filePath(QStringLiteral("short.caf"));
    const QString flac = dir.filePath(QStringLiteral("out.flac"));
    const auto longer = test::makeNoise(50000, 5000, 11);
    const auto shorter = test::makeSine(3000, 1, 16000, 500, 4000);
    ASSERT_TRUE(PcmAudioFile::writeCaf(first, 16000, 1, longer));
    ASSERT_TRUE(PcmAudioFile::writeCaf(second, 16000, 1, shorter));
    ASSERT_TRUE(FLACEncoder::encode(first, flac));
    const auto output = FLACEncoder::encode(second, flac);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->byteCount, QFileInfo(flac).size());
    const auto decoded = decodeFlacFile(flac);
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.samples == shorter);
}

TEST(FLACEncoder, failuresAreTyped)
{
    QTemporaryDir dir;
    const QString caf = dir.filePath(QStringLiteral("in.caf"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(caf, 16000, 1, test::makeNoise(100, 10)));
    QFile junk(dir.filePath(QStringLiteral("junk.caf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not audio at all");
    junk.close();

    struct Case
    {
        const char* name;
        QString input;
        QString output;
        FLACEncoder::EncodeError::Kind kind;
        bool outputExists;
    };
    const Case cases[] = {
        { "missingInput", dir.filePath(QStringLiteral("nope.caf")),
            dir.filePath(QStringLiteral("a.flac")), FLACEncoder::EncodeError::Kind::readFailed,
            false },
        { "notAudio", junk.fileName(), dir.filePath(QStringLiteral("b.flac")),
            FLACEncoder::EncodeError::Kind::readFailed, false },
        { "missingOutputFolder", caf, dir.filePath(QStringLiteral("no/such/folder/c.flac")),
            FLACEncoder::EncodeError::Kind::writeFailed, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = FLACEncoder::encode(c.input, c.output);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_FALSE(result.error().description.isEmpty());
        EXPECT_EQ(QFileInfo::exists(c.output), c.outputExists);
    }
}

TEST(FLACEncoder, refusesFormatsFlacCannotCarry)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_FALSE(FLACEncoder::StreamWriter(buffer, 16000, 9).begin());
    EXPECT_FALSE(FLACEncoder::StreamWriter(buffer, 16000, 0).begin());
    EXPECT_FALSE(FLACEncoder::StreamWriter(buffer, 0, 1).begin());
    EXPECT_FALSE(FLACEncoder::StreamWriter(buffer, 2000000, 1).begin());
}

} // namespace
} // namespace lumavert
