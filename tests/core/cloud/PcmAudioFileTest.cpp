#include "core/cloud/PcmAudioFile.h"
#include "core/cloud/FLACEncoder.h"
#include "core/cloud/LongDictation.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray be32(quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray be64(quint64 v)
{
    char b[8];
    qToBigEndian(v, b);
    return QByteArray(b, 8);
}

struct WavFormat
{
    quint16 tag = 1;
    quint16 channels = 1;
    quint32 rate = 16000;
    quint16 blockAlign = 2;
    quint16 bits = 16;
};

QByteArray wav(const WavFormat& f, const QByteArray& data)
{
    QByteArray fmt = le16(f.tag) + le16(f.channels) + le32(f.rate) + le32(f.rate * f.blockAlign)
        + le16(f.blockAlign) + le16(f.bits);
    QByteArray body = QByteArray("WAVE") + "fmt " + le32(quint32(fmt.size())) + fmt + "data"
        + le32(quint32(data.size())) + data;
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

struct CafFormat
{
    double rate = 16000;
    quint32 flags = 2; // little-endian signed integers
    quint32 bytesPerPacket = 2;
    quint32 framesPerPacket = 1;
    quint32 channels = 1;
    quint32 bits = 16;
};

QByteArray caf(const CafFormat& f, const QByteArray& data)
{
    quint64 rateBits;
    std::memcpy(&rateBits, &f.rate, 8);
    return QByteArray("caff") + QByteArray("\x00\x01\x00\x00", 4) + "desc" + be64(32)
        + be64(rateBits) + "lpcm" + be32(f.flags) + be32(f.bytesPerPacket) + be32(f.framesPerPacket)
        + be32(f.channels) + be32(f.bits) + "data" + be64(quint64(data.size()) + 4) + be32(0)
        + data;
}

class PcmAudioFileTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes, const char* name = "audio.caf")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

// Headers a damaged or hostile file may carry: each is refused, none may end the process (a
// zero block or packet size used to divide by zero).
TEST_F(PcmAudioFileTest, DamagedFormatsAreRefusedBeforeAnyArithmetic)
{
    const QByteArray samples(64, '\x01');
    struct Case
    {
        const char* label;
        QByteArray bytes;
    };
    const std::vector<Case> cases {
        { "WAV block align 0", wav({ .blockAlign = 0 }, samples) },
        { "WAV 0 channels", wav({ .channels = 0 }, samples) },
        { "WAV block align not a multiple of the channels",
            wav({ .channels = 2, .blockAlign = 3 }, samples) },
        { "WAV 0 bits", wav({ .bits = 0 }, samples) },
        { "WAV 0 Hz", wav({ .rate = 0 }, samples) },
        { "WAV 8-byte integers", wav({ .blockAlign = 8, .bits = 64 }, samples) },
        { "WAV compressed", wav({ .tag = 2 }, samples) },
        { "CAF 0 bytes per packet", caf({ .bytesPerPacket = 0 }, samples) },
        { "CAF 0 bytes per packet, stereo", caf({ .bytesPerPacket = 0, .channels = 2 }, samples) },
        { "CAF 0 channels", caf({ .channels = 0 }, samples) },
        { "CAF 2^32-1 channels",
            caf({ .bytesPerPacket = 0xFFFFFFFF, .channels = 0xFFFFFFFF }, samples) },
        { "CAF 0 bits", caf({ .bits = 0 }, samples) },
        { "CAF 2^32-1 bits", caf({ .bits = 0xFFFFFFFF }, samples) },
        { "CAF NaN Hz", caf({ .rate = std::nan("") }, samples) },
        { "CAF 2 frames per packet", caf({ .framesPerPacket = 2 }, samples) },
        { "CAF 16-bit float", caf({ .flags = 3 }, samples) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = write(c.bytes);
        EXPECT_FALSE(PcmAudioFile::open(path).has_value());
        // The roads that read recordings answer with an error of their own.
        EXPECT_FALSE(FLACEncoder::encode(path, dir.filePath(QStringLiteral("out.flac"))));
        EXPECT_FALSE(LongDictation::pieces(path).has_value());
    }
}

TEST_F(PcmAudioFileTest, AChunkSizeBeyondTheFileEndsTheScan)
{
    QByteArray bytes = caf({}, QByteArray(8, '\0'));
    // A "free" chunk claiming nearly 2^63 bytes, before the format.
    bytes.insert(8, QByteArray("free") + be64(0x7FFFFFFFFFFFFFF0ull));
    EXPECT_FALSE(PcmAudioFile::open(write(bytes)).has_value());
}

// A FIFO or a folder in a recording's place: refused at once, never waited on or read, even
// when something writes a sound file into the FIFO.
TEST_F(PcmAudioFileTest, AShortTakeThatCannotBeWrittenIsAFailure)
{
    const QString path = dir.filePath(QStringLiteral("take.caf"));
    const std::vector<qint16> samples(800, 1200);
    tl::expected<void, QString> written;
    {
        test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        written = PcmAudioFile::writeCaf(path, 16000, 1, samples);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PcmAudioFileTest, OnlyRegularFilesAreRead)
{
    std::signal(SIGPIPE, SIG_IGN); // the writer below may find its reader gone
    const QByteArray sound = caf({}, QByteArray(64, '\x01'));
    struct Case
    {
        const char* label;
        enum class Kind { fifo, fifoWithWriter, folder } kind;
    };
    const Case cases[] = {
        { "FIFO without a writer", Case::Kind::fifo },
        { "FIFO fed a sound CAF", Case::Kind::fifoWithWriter },
        { "folder", Case::Kind::folder },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QStringLiteral("%1.caf").arg(int(c.kind)));
        const QByteArray name = QFile::encodeName(path);
        if (c.kind == Case::Kind::folder)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            ASSERT_EQ(mkfifo(name.constData(), 0600), 0);
        std::thread writer;
        if (c.kind == Case::Kind::fifoWithWriter) {
            writer = std::thread([name, sound] {
                const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0) {
                    (void)!::write(fd, sound.constData(), size_t(sound.size()));
                    ::close(fd);
                }
            });
        }

        const QString out = dir.filePath(QStringLiteral("out.flac"));
        auto reading = std::async(std::launch::async, [path, out] {
            return std::pair { PcmAudioFile::open(path).has_value(),
                FLACEncoder::encode(path, out).has_value() };
        });
        // Only a rescue from a hang: a reader blocked on the FIFO is given a writer that ends.
        bool waited = false;
        while (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            waited = true;
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
        EXPECT_FALSE(waited) << "a read waited on the FIFO";
        const auto [opened, encoded] = reading.get();
        EXPECT_FALSE(opened);
        EXPECT_FALSE(encoded);
        if (writer.joinable()) {
            // A writer still waiting for a reader is released.
            const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            writer.join();
            if (fd >= 0)
                ::close(fd);
        }
    }
}

// Sound files still read as before, sample for sample.
TEST_F(PcmAudioFileTest, SoundFormatsReadAsSigned16Bit)
{
    struct Case
    {
        const char* label;
        QByteArray bytes;
        int channels;
        std::vector<qint16> expected;
    };
    const std::vector<Case> cases {
        { "WAV 16-bit mono", wav({}, le16(0x1234) + le16(0x8000)), 1, { 0x1234, -32768 } },
        { "WAV 8-bit unsigned", wav({ .blockAlign = 1, .bits = 8 }, QByteArray("\x80\xFF", 2)), 1,
            { 0, 0x7F00 } },
        { "WAV 16-bit stereo", wav({ .channels = 2, .blockAlign = 4 }, le16(1) + le16(2)), 2,
            { 1, 2 } },
        { "CAF 16-bit big-endian", caf({ .flags = 0 }, QByteArray("\x12\x34", 2)), 1, { 0x1234 } },
        { "CAF 32-bit float",
            caf({ .flags = 3, .bytesPerPacket = 4, .bits = 32 },
                [] {
                    const float half = 0.5f;
                    return QByteArray(reinterpret_cast<const char*>(&half), 4);
                }()),
            1, { 16384 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto file = PcmAudioFile::open(write(c.bytes));
        ASSERT_TRUE(file.has_value()) << file.error().toStdString();
        EXPECT_EQ(file->channels(), c.channels);
        EXPECT_EQ(file->length(), qint64(c.expected.size()) / c.channels);
        std::vector<qint16> out(c.expected.size() + 8);
        auto read = file->read(out.data(), 4);
        ASSERT_TRUE(read.has_value());
        out.resize(size_t(*read * c.channels));
        EXPECT_EQ(out, c.expected);
    }
}

// A take comes to a recognizer's rate as mono: channels averaged, other rates interpolated, the
// last frame kept.
TEST_F(PcmAudioFileTest, ReadAsMonoAtAnotherRate)
{
    struct Case
    {
        const char* label;
        double fileRate;
        int channels;
        std::vector<qint16> samples;
        double rate;
        std::vector<qint16> expected;
    };
    const Case cases[] = {
        { "same rate, stereo averaged", 16000, 2, { 100, 300, -50, 50, 7, 9 }, 16000,
            { 200, 0, 8 } },
        { "a third of the rate", 48000, 1, { 0, 1, 2, 3, 4, 5, 6 }, 16000, { 0, 3, 6 } },
        { "twice the rate", 8000, 1, { 0, 100, -100 }, 16000, { 0, 50, 100, 0, -100 } },
        { "two thirds of the rate, past the last frame kept", 48000, 1, { 0, 30, 60, 90 }, 32000,
            { 0, 45, 90 } },
        { "one frame", 44100, 2, { 10, 20 }, 16000, { 15 } },
        { "no frames", 48000, 1, {}, 16000, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QStringLiteral("take.caf"));
        ASSERT_TRUE(PcmAudioFile::writeCaf(path, c.fileRate, c.channels, c.samples));
        const auto mono = PcmAudioFile::readMono(path, c.rate);
        ASSERT_TRUE(mono.has_value()) << mono.error().toStdString();
        EXPECT_EQ(*mono, c.expected);
    }
    // More than one block of the reader.
    std::vector<qint16> ramp(20000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = qint16(i);
    const QString path = dir.filePath(QStringLiteral("ramp.caf"));
    ASSERT_TRUE(PcmAudioFile::writeCaf(path, 48000, 1, ramp));
    const auto mono = PcmAudioFile::readMono(path, 16000);
    ASSERT_TRUE(mono.has_value());
    ASSERT_EQ(mono->size(), 6667u);
    for (std::size_t i = 0; i < mono->size(); ++i)
        ASSERT_EQ((*mono)[i], qint16(3 * i)) << i;
    EXPECT_FALSE(PcmAudioFile::readMono(dir.filePath(QStringLiteral("missing.caf")), 16000));
}

} // namespace
} // namespace lumavert
