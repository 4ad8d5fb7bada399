#include "core/cloud/FLACEncoder.h"
#include "core/cloud/flac/FrameEncoder.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace lumavert::FLACEncoder {

namespace {

// Eight samples per step through the compilers' vector types (SSE2 on every x86-64).
void widen(const qint16* src, int count, std::int32_t* dst)
{
    using Short8 = std::int16_t __attribute__((vector_size(16)));
    using Int8 = std::int32_t __attribute__((vector_size(32)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        Short8 v;
        std::memcpy(&v, src + i, sizeof v);
        const Int8 wide = __builtin_convertvector(v, Int8);
        std::memcpy(dst + i, &wide, sizeof wide);
    }
    for (; i < count; ++i)
        dst[i] = src[i];
}

} // namespace

struct StreamWriter::State
{
    QIODevice& device;
    int sampleRate;
    int channels;
    const Kernels& kernels;
    qint64 headerOffset = 0;
    std::unique_ptr<FrameEncoder> encoder;
    std::vector<std::vector<std::int32_t>> block;
    int filled = 0;
    std::uint64_t frameNumber = 0;
    std::uint64_t totalSamples = 0;
    std::uint32_t minFrame = 0;
    std::uint32_t maxFrame = 0;
    QCryptographicHash md5 { QCryptographicHash::Md5 };
    bool begun = false;
    bool failed = false;

    State(QIODevice& d, int rate, int ch, const Kernels& k)
        : device(d)
        , sampleRate(rate)
        , channels(ch)
        , kernels(k)
    {
    }

    tl::expected<void, QString> writeBytes(const void* data, qint64 size)
    {
        if (device.write(static_cast<const char*>(data), size) != size) {
            failed = true;
            return tl::unexpected(device.errorString());
        }
        return {};
    }

    QByteArray streamInfo() const
    {
        std::array<std::uint8_t, 4 + 4 + 34> b {};
        std::memcpy(b.data(), "fLaC", 4);
        b[4] = 0x80; // last metadata block, STREAMINFO
        b[7] = 34;
        std::uint8_t* p = b.data() + 8;
        p[0] = std::uint8_t(blockSize >> 8);
        p[1] = std::uint8_t(blockSize);
        p[2] = std::uint8_t(blockSize >> 8);
        p[3] = std::uint8_t(blockSize);
        p[4] = std::uint8_t(minFrame >> 16);
        p[5] = std::uint8_t(minFrame >> 8);
        p[6] = std::uint8_t(minFrame);
        p[7] = std::uint8_t(maxFrame >> 16);
        p[8] = std::uint8_t(maxFrame >> 8);
        p[9] = std::uint8_t(maxFrame);
        // 20 bits rate, 3 bits channels − 1, 5 bits bits-per-sample − 1, 36 bits total samples.
        const std::uint64_t packed = (std::uint64_t(sampleRate) << 44)
            | (std::uint64_t(channels - 1) << 41) | (std::uint64_t(kBitsPerSample - 1) << 36)
            | (totalSamples & 0xFFFFFFFFFull);
        qToBigEndian(packed, p + 10);
        return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
    }

    tl::expected<void, QString> encodeBlock()
    {
        if (filled == 0)
            return {};
        const auto frame = encoder->encode(block, filled, frameNumber);
        const auto size = std::uint32_t(frame.size());
        minFrame = frameNumber == 0 ? size : std::min(minFrame, size);
        maxFrame = std::max(maxFrame, size);
        ++frameNumber;
        totalSamples += std::uint64_t(filled);
        filled = 0;
        return writeBytes(frame.data(), qint64(frame.size()));
    }
};

StreamWriter::StreamWriter(QIODevice& device, int sampleRate, int channels)
    : StreamWriter(device, sampleRate, channels, bestKernels())
{
}

StreamWriter::StreamWriter(QIODevice& device, int sampleRate, int channels, const Kernels& kernels)
    : m_state(std::make_unique<State>(device, sampleRate, channels, kernels))
{
}

StreamWriter::~StreamWriter() = default;

tl::expected<void, QString> StreamWriter::begin()
{
    State& s = *m_state;
    if (s.channels < 1 || s.channels > maxChannels)
        return tl::unexpected(
            QStringLiteral("FLAC carries 1 to 8 channels, not %1.").arg(s.channels));
    if (s.sampleRate < 1 || s.sampleRate > 1048575)
        return tl::unexpected(
            QStringLiteral("FLAC cannot carry a sample rate of %1 Hz.").arg(s.sampleRate));
    s.encoder = std::make_unique<FrameEncoder>(s.sampleRate, s.channels, s.kernels);
    s.block.assign(size_t(s.channels), std::vector<std::int32_t>(blockSize));
    s.headerOffset = s.device.pos();
    s.begun = true;
    const QByteArray header = s.streamInfo();
    return s.writeBytes(header.constData(), header.size());
}

tl::expected<void, QString> StreamWriter::write(const qint16* interleaved, qint64 frames)
{
    State& s = *m_state;
    if (!s.begun || s.failed)
        return tl::unexpected(QStringLiteral("The FLAC stream is not open."));
    if (frames <= 0)
        return {};
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        s.md5.addData(QByteArrayView(
            reinterpret_cast<const char*>(interleaved), frames * s.channels * qint64(2)));
    } else {
        QByteArray le(frames * s.channels * 2, Qt::Uninitialized);
        qToLittleEndian<qint16>(interleaved, frames * s.channels, le.data());
        s.md5.addData(le);
    }
    const int ch = s.channels;
    qint64 done = 0;
    while (done < frames) {
        const int take = int(std::min<qint64>(blockSize - s.filled, frames - done));
        const qint16* src = interleaved + done * ch;
        if (ch == 1) {
            widen(src, take, s.block[0].data() + s.filled);
        } else {
            for (int c = 0; c < ch; ++c) {
                std::int32_t* dst = s.block[size_t(c)].data() + s.filled;
                for (int i = 0; i < take; ++i)
                    dst[i] = src[i * ch + c];
            }
        }
        s.filled += take;
        done += take;
        if (s.filled == blockSize) {
            if (auto ok = s.encodeBlock(); !ok)
                return ok;
        }
    }
    return {};
}

tl::expected<void, QString> StreamWriter::finish()
{
    State& s = *m_state;
    if (!s.begun || s.failed)
        return tl::unexpected(QStringLiteral("The FLAC stream is not open."));
    if (auto ok = s.encodeBlock(); !ok)
        return ok;
    QByteArray header = s.streamInfo();
    header.replace(8 + 18, 16, s.md5.result());
    const qint64 end = s.device.pos();
    if (!s.device.seek(s.headerOffset))
        return tl::unexpected(s.device.errorString());
    if (auto ok = s.writeBytes(header.constData(), header.size()); !ok)
        return ok;
    if (!s.device.seek(end))
        return tl::unexpected(s.device.errorString());
    s.begun = false;
    return {};
}

} // namespace lumavert::FLACEncoder
