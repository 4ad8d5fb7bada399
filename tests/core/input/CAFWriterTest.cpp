#include "core/input/CAFWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumavert {
namespace {

const AudioFormat kCaptureFormat { 16000, 1, AudioFormat::SampleFormat::int16, true };

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

std::vector<qint16> testSignal(int frames)
{
    std::vector<qint16> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = qint16(std::lround(20000 * std::sin(i * 0.05)) + (i % 7) - 3);
    // The extremes, so sign and byte order mistakes show.
    samples[1] = -32768;
    samples[2] = 32767;
    samples[3] = 0x0102;
    return samples;
}

QByteArray rawBytes(const std::vector<qint16>& samples)
{
    QByteArray bytes;
    for (qint16 sample : samples) {
        bytes.append(char(quint16(sample) & 0xff));
        bytes.append(char(quint16(sample) >> 8));
    }
    return bytes;
}

class CAFWriterTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QString write(const char* name, const std::vector<qint16>& samples, bool close = true)
    {
        const QString file = path(name);
        auto writer = CAFWriter::open(file, kCaptureFormat);
        EXPECT_TRUE(writer.has_value());
        if (!writer)
            return file;
        // In uneven chunks, as converted tap buffers arrive.
        size_t at = 0;
        for (size_t chunk = 1; at < samples.size(); chunk = chunk * 3 + 1) {
            const size_t count = std::min(chunk, samples.size() - at);
            EXPECT_TRUE((*writer)->write(samples.data() + at, quint32(count)));
            at += count;
        }
        if (close)
            (*writer)->close();
        else
            QFile::copy(file, file + ".open"); // as a crash would leave it
        return close ? file : file + ".open";
    }

    QTemporaryDir m_dir;
};

TEST_F(CAFWriterTest, SoxReadsTheSamplesBackBitExact)
{
    if (QStandardPaths::findExecutable("sox").isEmpty())
        GTEST_SKIP() << "sox is not installed";
    const auto samples = testSignal(16000 * 3 / 2 + 5);
    const QString file = write("audio.caf", samples);
    EXPECT_EQ(run("soxi", { "-r", file }).trimmed(), "16000");
    EXPECT_EQ(run("soxi", { "-c", file }).trimmed(), "1");
    EXPECT_EQ(run("soxi", { "-b", file }).trimmed(), "16");
    EXPECT_EQ(run("soxi", { "-s", file }).trimmed(), QByteArray::number(qint64(samples.size())));
    const QByteArray decoded
        = run("sox", { file, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-" });
    EXPECT_EQ(decoded, rawBytes(samples));
}

TEST_F(CAFWriterTest, FfmpegReadsTheSamplesBackBitExact)
{
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto samples = testSignal(4001);
    const QString file = write("audio.caf", samples);
    const QByteArray probe = run("ffprobe",
        { "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of",
            "default=noprint_wrappers=1", file });
    EXPECT_TRUE(probe.contains("codec_name=pcm_s16le")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("sample_rate=16000")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("channels=1")) << probe.toStdString();
    const QByteArray decoded = run("ffmpeg", { "-v", "error", "-i", file, "-f", "s16le", "-" });
    EXPECT_EQ(decoded, rawBytes(samples));
}

TEST_F(CAFWriterTest, AFileLeftOpenStillReadsToItsLastChunk)
{
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto samples = testSignal(3000);
    const QString file = write("cut.caf", samples, false);
    EXPECT_EQ(run("ffmpeg", { "-v", "error", "-i", file, "-f", "s16le", "-" }), rawBytes(samples));
}

TEST_F(CAFWriterTest, HeaderLayoutAndEmptyFile)
{
    const QString file = write("empty.caf", {});
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    ASSERT_EQ(bytes.size(), 8 + 12 + 32 + 12 + 4);
    EXPECT_EQ(bytes.left(4), "caff");
    EXPECT_EQ(bytes.mid(20, 8), QByteArray::fromHex("40cf400000000000")); // 16000.0
    EXPECT_EQ(bytes.mid(28, 4), "lpcm");
    EXPECT_EQ(bytes.mid(52, 4), "data");
    EXPECT_EQ(bytes.mid(56, 8), QByteArray::fromHex("0000000000000004")); // edit count only
}

TEST_F(CAFWriterTest, ReplacesAnExistingFile)
{
    const QString file = path("audio.caf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    write("audio.caf", testSignal(10));
    EXPECT_EQ(QFile(file).size(), 68 + 20);
}

TEST_F(CAFWriterTest, FailsWhereNoFileCanBeMade)
{
    auto inMissingFolder = CAFWriter::open(path("missing/audio.caf"), kCaptureFormat);
    ASSERT_FALSE(inMissingFolder);
    EXPECT_EQ(inMissingFolder.error().path, path("missing/audio.caf"));
    EXPECT_FALSE(inMissingFolder.error().description.isEmpty());

    const AudioFormat floats { 16000, 1, AudioFormat::SampleFormat::float32, true };
    EXPECT_FALSE(CAFWriter::open(path("float.caf"), floats));

    auto closed = CAFWriter::open(path("closed.caf"), kCaptureFormat);
    ASSERT_TRUE(closed);
    (*closed)->close();
    const qint16 sample = 1;
    EXPECT_FALSE((*closed)->write(&sample, 1));
}

} // namespace
} // namespace lumavert
