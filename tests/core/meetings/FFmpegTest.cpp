#include "core/meetings/FFmpeg.h"

#include "platform/fake/FakeMediaSandbox.h"
#include "tests/support/LogLines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <random>

namespace lumavert {
namespace {

using AudioImport::Failure;
using FFmpeg::AudioStream;
using FFmpeg::Info;

AudioStream stream(const char* language, bool isDefault = false)
{
    return { language ? std::optional(QString::fromUtf8(language)) : std::nullopt, isDefault };
}

TEST(FFmpegProbeParserTest, ReadsTheLinesThatCount)
{
    const QString input
        = QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/dev/stdin':\n");
    const struct
    {
        const char* name;
        QString text;
        Info expected;
    } cases[] = {
        { "aac with metadata",
            input
                + QStringLiteral("  Metadata:\n    major_brand     : M4A \n"
                                 "  Duration: 00:01:23.45, start: 0.000000, bitrate: 128 kb/s\n"
                                 "  Stream #0:0[0x1](und): Audio: aac (LC), 44100 Hz, stereo, "
                                 "fltp, 127 kb/s (default)\n"),
            { 83.45, { stream(nullptr, true) }, false } },
        { "metadata values that read like streams change nothing",
            input
                + QStringLiteral("  Metadata:\n"
                                 "    comment         : Stream #0:5(fra): Audio: fake\n"
                                 "    title           : Duration: 01:00:00.00\n"
                                 "      Stream #0:6: Video: deeper still\n"
                                 "  Duration: 00:00:02.00, start: 0\n"
                                 "  Stream #0:0(ENG): Audio: opus\n"
                                 "    Metadata:\n"
                                 "      handler_name    : Stream #0:9: Video: h264\n"
                                 "  Stream #0:1: Video: h264 (attached pic)\n"),
            { 2.0, { stream("eng") }, false } },
        { "cover art is no video, a picture stream is",
            input
                + QStringLiteral("  Stream #0:0: Video: mjpeg, yuvj420p (attached pic)\n"
                                 "  Stream #0:1: Video: h264, yuv420p\n"),
            { std::nullopt, {}, true } },
        { "lines before the input and after the output are ignored",
            QStringLiteral("Stream #0:0(fra): Audio: mp3\nDuration: 00:00:09.00\n") + input
                + QStringLiteral("  Stream #0:0(eng): Audio: mp3\n"
                                 "Output #0, f32le, to 'pipe:1':\n"
                                 "  Stream #0:1(deu): Audio: pcm_f32le\n"
                                 "  Stream #0:2: Video: h264\n"),
            { std::nullopt, { stream("eng") }, false } },
        { "an output line before any input ends it all",
            QStringLiteral("Output #0, wav:\n") + input
                + QStringLiteral("  Stream #0:0: Audio: mp3\n"),
            {} },
        { "a repeated identifier adds nothing",
            input
                + QStringLiteral("  Stream #0:0(eng): Audio: mp3\n"
                                 "  Stream #0:0(deu): Audio: mp3 (default)\n"
                                 "  Stream #0:1[0x2](deu): Audio: mp3\n"),
            { std::nullopt, { stream("eng"), stream("deu") }, false } },
        { "N/A leaves the duration for a later line",
            input
                + QStringLiteral("  Duration: N/A, bitrate: N/A\n"
                                 "  Duration: 01:00:00.5, start: 0\n"
                                 "  Duration: 00:00:01.00\n"),
            { 3600.5, {}, false } },
        { "durations of other shapes give none",
            input
                + QStringLiteral("  Duration: 00:01, start: 0\n  Duration: inf:00:00\n"
                                 "  Duration: 1:2:3:4\n  Duration: ,,\n"
                                 "  Duration: -1:00:00\n  Duration: 00:-0.5:00\n"
                                 "  Duration: 1e306:1e306:1e306\n"),
            {} },
        { "identifiers and languages of every shape",
            input
                + QStringLiteral("  Stream #0:0[0x1](und): Audio: aac\n"
                                 "  Stream #0:1(): Audio: aac\n"
                                 "  Stream #0:2 (eng) x: Audio: aac\n"
                                 "  Stream #1: Audio: no colon\n"
                                 "  Stream #:3: Audio: starts with a colon\n"
                                 "  Stream #0:4:: Audio: aac\n"
                                 "  Stream #0:5 eng): Audio: aac\n"),
            { std::nullopt, { stream(nullptr), stream(nullptr), stream(nullptr), stream(nullptr) },
                false } },
        { "every line break splits, tabs and spaces trim",
            QStringLiteral("Input #0\r  Duration: 00:00:03.00\x0b\tStream #0:0(eng): Audio: x")
                + QChar(0x2028) + QStringLiteral("Stream #0:1(deu): Audio: y") + QChar(0x85)
                + QStringLiteral("Stream #0:2(fra): Audio: z\f"),
            { 3.0, { stream("eng"), stream("deu"), stream("fra") }, false } },
    };
    for (const auto& c : cases) {
        const Info info = FFmpeg::parseProbe(c.text);
        ASSERT_EQ(info.duration.has_value(), c.expected.duration.has_value()) << c.name;
        if (info.duration) {
            EXPECT_NEAR(*info.duration, *c.expected.duration, 1e-9) << c.name;
        }
        EXPECT_EQ(info.audio, c.expected.audio) << c.name;
        EXPECT_EQ(info.hasVideo, c.expected.hasVideo) << c.name;
    }
}

// Random lines made of the parser's own prefixes and punctuation: it never crashes, never
// reads a stream after an output line, and its duration is finite and not negative.
TEST(FFmpegProbeParserTest, SurvivesSeededNoise)
{
    const QStringList pieces { QStringLiteral("Input #0"), QStringLiteral("Output #0"),
        QStringLiteral("Metadata:"), QStringLiteral("Duration:"), QStringLiteral("Stream #"),
        QStringLiteral(": Audio:"), QStringLiteral(": Video:"), QStringLiteral("(attached pic)"),
        QStringLiteral("(default)"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral(":"),
        QStringLiteral("0"), QStringLiteral("12"), QStringLiteral(","), QStringLiteral("."),
        QStringLiteral("  "), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("und"),
        QStringLiteral("eng"), QStringLiteral("N/A"), QString(QChar(0x2028)),
        QString(QChar(0xFFFD)), QStringLiteral("\t") };
    std::mt19937 random(20261227);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(random() % 60);
        for (int i = 0; i < count; ++i)
            text += pieces[int(random() % pieces.size())];
        const Info info = FFmpeg::parseProbe(text);
        if (info.duration) {
            ASSERT_TRUE(std::isfinite(*info.duration) && *info.duration >= 0) << text.toStdString();
        }
        for (const auto& s : info.audio) {
            if (s.language) {
                ASSERT_FALSE(s.language->isEmpty() || *s.language == QLatin1String("und"));
            }
        }
        const QString withOutputFirst = QStringLiteral("Output #0\n") + text;
        ASSERT_EQ(FFmpeg::parseProbe(withOutputFirst), Info {});
    }
}

TEST(FFmpegTracksTest, ChoosesTheStreamsToMix)
{
    const struct
    {
        const char* name;
        std::vector<AudioStream> audio;
        std::vector<int> expected;
    } cases[] = {
        { "none", {}, {} },
        { "two languages, the second default", { stream("eng"), stream("deu", true) }, { 1 } },
        { "two languages, neither default", { stream("eng"), stream("deu") }, { 0 } },
        { "two in one language", { stream("eng"), stream("eng") }, { 0, 1 } },
        { "one language and none", { stream("eng"), stream(nullptr, true) }, { 0, 1 } },
        { "ten without languages", std::vector<AudioStream>(10), { 0, 1, 2, 3, 4, 5, 6, 7 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FFmpeg::tracksToMix(c.audio), c.expected) << c.name;
}

TEST(FFmpegArgumentsTest, ProbeAndDecodeArgumentLists)
{
    const QStringList head { "-nostdin", "-hide_banner", "-loglevel", "error",
        "-protocol_whitelist", "file,pipe", "-i", "file:/dev/stdin" };
    const QStringList tail { "-vn", "-sn", "-dn", "-ac", "1", "-ar", "16000", "-f", "f32le",
        "pipe:1" };
    const struct
    {
        std::vector<int> positions;
        QStringList middle;
    } cases[] = {
        { {}, { "-map", "0:a:0" } },
        { { 0 }, { "-map", "0:a:0" } },
        { { 3 }, { "-map", "0:a:3" } },
        { { 0, 2 },
            { "-filter_complex", "[0:a:0][0:a:2]amix=inputs=2:duration=longest[mix]", "-map",
                "[mix]" } },
        { { 0, 1, 2 },
            { "-filter_complex", "[0:a:0][0:a:1][0:a:2]amix=inputs=3:duration=longest[mix]", "-map",
                "[mix]" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FFmpeg::decodeArguments(c.positions), head + c.middle + tail);
    EXPECT_EQ(FFmpeg::probeArguments(),
        QStringList(
            { "-hide_banner", "-protocol_whitelist", "file,pipe", "-i", "file:/dev/stdin" }));
}

// Over the fake sandbox: what reaches the process and how its runs end.
class FFmpegRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_media = m_folder.filePath(QStringLiteral("Talk \"one\".M4A"));
        QFile file(m_media);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really media");
    }

    static QByteArray floats(std::initializer_list<float> values)
    {
        QByteArray bytes(qsizetype(values.size() * 4), Qt::Uninitialized);
        std::memcpy(bytes.data(), std::data(values), values.size() * 4);
        return bytes;
    }

    QTemporaryDir m_folder;
    QString m_media;
    FakeMediaSandbox m_sandbox;
    std::vector<float> m_received;
    std::vector<size_t> m_batches;
    FFmpeg::Sink m_sink
        = [this](std::span<const float> batch) -> tl::expected<void, AudioImport::Error> {
        m_received.insert(m_received.end(), batch.begin(), batch.end());
        m_batches.push_back(batch.size());
        return {};
    };
};

TEST_F(FFmpegRunTest, ProbeAnswersByItsStreams)
{
    const QByteArray input = "Input #0, matroska,webm, from 'file:/dev/stdin':\n";
    const struct
    {
        const char* name;
        FakeMediaSandbox::Run run;
        tl::expected<Info, Failure> expected;
    } cases[] = {
        { "audio",
            { .error = input + "  Stream #0:0(eng): Audio: opus (default)\n", .exitStatus = 1 },
            Info { std::nullopt, { stream("eng", true) }, false } },
        { "silent video", { .error = input + "  Stream #0:0: Video: h264\n" },
            tl::unexpected(Failure::noAudio()) },
        { "no streams at all", { .error = "file:/dev/stdin: Invalid data\n", .exitStatus = 1 },
            tl::unexpected(Failure::unreadable(QStringLiteral("m4a"))) },
        { "cannot start", { .starts = false },
            tl::unexpected(Failure::unreadable(QStringLiteral("m4a"))) },
        { "hangs past the watchdog", { .hangs = true },
            tl::unexpected(Failure::unreadable(QStringLiteral("m4a"))) },
    };
    for (const auto& c : cases) {
        m_sandbox.enqueue(c.run);
        EXPECT_EQ(FFmpeg::probe(m_sandbox, m_media), c.expected) << c.name;
    }
    // Every run was the probe's argument list on our open file, never the file's name.
    const auto started = m_sandbox.started();
    ASSERT_EQ(started.size(), std::size(cases));
    for (const auto& run : started) {
        EXPECT_EQ(run.command.arguments,
            QStringList { QStringLiteral("/opt/lumavert/ffmpeg") } + FFmpeg::probeArguments());
        EXPECT_EQ(run.output, MediaOutput::discard);
        EXPECT_TRUE(run.inputOpen);
    }
    // The hung probe was stopped; each started process was waited for.
    EXPECT_EQ(m_sandbox.terminations(), 1);
    EXPECT_EQ(m_sandbox.waits(), int(std::size(cases)) - 1);
}

TEST_F(FFmpegRunTest, RefusedBeforeAnyProcess)
{
    const QString fifo = m_folder.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char* name;
        QString path;
        Failure failure;
    } cases[] = {
        { "missing file", m_folder.filePath(QStringLiteral("gone.WAV")),
            Failure::unreadable(QStringLiteral("wav")) },
        { "a folder", m_folder.path(), Failure::unreadable({}) },
        { "a FIFO, not waited on", fifo, Failure::unreadable(QStringLiteral("mp3")) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FFmpeg::probe(m_sandbox, c.path), tl::unexpected(c.failure)) << c.name;
        EXPECT_EQ(FFmpeg::decode(m_sandbox, c.path, { 0 }, m_sink, {}),
            tl::unexpected(AudioImport::Error(c.failure)))
            << c.name;
    }
    m_sandbox.decoder.reset();
    EXPECT_FALSE(FFmpeg::isAvailable(m_sandbox));
    EXPECT_EQ(FFmpeg::probe(m_sandbox, m_media),
        tl::unexpected(Failure::unreadable(QStringLiteral("m4a"))));
    EXPECT_TRUE(m_sandbox.started().empty());
}

TEST_F(FFmpegRunTest, DecodeBatchesWholeSamplesAndKeepsTheRest)
{
    // Five bytes give one sample and keep one; the odd byte joins the next read.
    const QByteArray all = floats({ 0.5f, -0.25f, 1.0f });
    m_sandbox.enqueue({ .output = { all.left(5), all.mid(5, 2), all.mid(7) + "xy" } });
    ASSERT_TRUE(FFmpeg::decode(m_sandbox, m_media, { 0, 2 }, m_sink, {}));
    EXPECT_EQ(m_received, (std::vector<float> { 0.5f, -0.25f, 1.0f }));
    EXPECT_EQ(m_batches, (std::vector<size_t> { 1, 2 }));
    const auto started = m_sandbox.started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].command.arguments.mid(1), FFmpeg::decodeArguments({ 0, 2 }));
    EXPECT_EQ(started[0].output, MediaOutput::pipe);
}

TEST_F(FFmpegRunTest, DecodeFailuresEndTheProcess)
{
    test::LogLines log;
    QByteArray longError(20000, 'a');
    longError.append("the end");
    m_sandbox.enqueue(
        { .output = { floats({ 0.1f, 0.2f }) }, .error = longError, .exitStatus = 1 });
    EXPECT_EQ(FFmpeg::decode(m_sandbox, m_media, { 0 }, m_sink, {}),
        tl::unexpected(AudioImport::Error(Failure::unreadable(QStringLiteral("m4a")))));
    // Samples before the failure stay with the sink; the log holds the last 16,384 bytes.
    EXPECT_EQ(m_received.size(), 2u);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().front(),
        QStringLiteral("ffmpeg exited 1: ") + QString::fromLatin1(longError.right(16384)));
    EXPECT_EQ(m_sandbox.terminations(), 0);

    m_sandbox.enqueue({ .output = { floats({ 0.1f }) }, .readFails = true });
    EXPECT_TRUE(std::holds_alternative<AudioImport::FileError>(
        FFmpeg::decode(m_sandbox, m_media, { 0 }, m_sink, {}).error()));
    EXPECT_EQ(m_sandbox.terminations(), 1);

    m_sandbox.enqueue({ .output = { floats({ 0.1f }), floats({ 0.2f }) } });
    const FFmpeg::Sink full = [](std::span<const float>) -> tl::expected<void, AudioImport::Error> {
        return tl::unexpected(Failure::diskFull());
    };
    EXPECT_EQ(FFmpeg::decode(m_sandbox, m_media, { 0 }, full, {}),
        tl::unexpected(AudioImport::Error(Failure::diskFull())));
    EXPECT_EQ(m_sandbox.terminations(), 2);

    CancelToken cancel;
    m_sandbox.enqueue({ .output = { floats({ 0.1f }), floats({ 0.2f }) } });
    const FFmpeg::Sink cancelling
        = [&](std::span<const float>) -> tl::expected<void, AudioImport::Error> {
        cancel.cancel();
        return {};
    };
    EXPECT_EQ(FFmpeg::decode(m_sandbox, m_media, { 0 }, cancelling, cancel),
        tl::unexpected(AudioImport::Error(AudioImport::Cancelled {})));
    EXPECT_GE(m_sandbox.terminations(), 3);
    EXPECT_EQ(m_sandbox.waits(), 4);
}

} // namespace
} // namespace lumavert
