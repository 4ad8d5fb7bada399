#include "core/cloud/PcmAudioFile.h"
#include "base/SaveFile.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {

namespace {

constexpr qint64 kMaxChunkScan = 64;
// WAV's own limit; it keeps every product of channels and sample widths far inside 64 bits.
constexpr qint64 kMaxChannels = 65535;

quint32 be32(const char* p)
{
    return qFromBigEndian<quint32>(p);
}
quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

double beDouble(const char* p)
{
    const quint64 bits = qFromBigEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

qint16 clampToInt16(double value)
{
    const double scaled = std::nearbyint(value * 32768.0);
    if (!(scaled > -32768.0))
        return -32768;
    if (scaled > 32767.0)
        return 32767;
    return static_cast<qint16>(scaled);
}

} // namespace

PcmAudioFile::PcmAudioFile(PcmAudioFile&&) noexcept = default;
PcmAudioFile& PcmAudioFile::operator=(PcmAudioFile&&) noexcept = default;
PcmAudioFile::~PcmAudioFile() = default;

tl::expected<PcmAudioFile, QString> PcmAudioFile::open(const QString& path)
{
    // A FIFO or device in a recording's place would block the open, or every read, for good:
    // opened without waiting, and read only when it is a regular file.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return tl::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return tl::unexpected(QStringLiteral("The audio file is not a regular file."));
    }
    PcmAudioFile file;
    file.m_file = std::make_unique<QFile>();
    if (!file.m_file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return tl::unexpected(file.m_file->errorString());
    }
    const QByteArray magic = file.m_file->read(4);
    file.m_file->seek(0);
    tl::expected<void, QString> parsed;
    if (magic == "caff")
        parsed = file.parseCaf();
    else if (magic == "RIFF")
        parsed = file.parseWav();
    else
        return tl::unexpected(QStringLiteral("The file is not a CAF or WAV audio file."));
    if (!parsed)
        return tl::unexpected(parsed.error());
    if (auto checked = file.checkFormat(); !checked)
        return tl::unexpected(checked.error());
    if (!file.m_file->seek(file.m_dataOffset))
        return tl::unexpected(file.m_file->errorString());
    return file;
}

tl::expected<void, QString> PcmAudioFile::parseCaf()
{
    const QByteArray header = m_file->read(8);
    if (header.size() < 8)
        return tl::unexpected(QStringLiteral("The CAF header is cut short."));
    bool haveDesc = false;
    const qint64 fileSize = m_file->size();
    for (int i = 0; i < kMaxChunkScan; ++i) {
        const QByteArray chunk = m_file->read(12);
        if (chunk.size() < 12)
            break;
        const QByteArray type = chunk.left(4);
        const qint64 size = qFromBigEndian<qint64>(chunk.constData() + 4);
        const qint64 bodyStart = m_file->pos();
        if (type == "desc") {
            const QByteArray desc = m_file->read(32);
            if (desc.size() < 32)
                return tl::unexpected(QStringLiteral("The CAF format description is cut short."));
            m_sampleRate = beDouble(desc.constData());
            if (desc.mid(8, 4) != "lpcm")
                return tl::unexpected(QStringLiteral("The CAF file does not hold linear PCM."));
            const quint32 flags = be32(desc.constData() + 12);
            const quint32 bytesPerPacket = be32(desc.constData() + 16);
            const quint32 framesPerPacket = be32(desc.constData() + 20);
            const quint32 channels = be32(desc.constData() + 24);
            const quint32 bits = be32(desc.constData() + 28);
            m_encoding = (flags & 1u) ? Encoding::floating : Encoding::signedInt;
            m_littleEndian = (flags & 2u) != 0;
            if (framesPerPacket != 1 || channels == 0 || channels > kMaxChannels
                || bytesPerPacket == 0 || bytesPerPacket % channels != 0 || bits > 64)
                return tl::unexpected(QStringLiteral("The CAF packet layout is not supported."));
            m_channels = int(channels);
            m_bitsPerSample = int(bits);
            m_bytesPerSample = int(std::min<quint32>(bytesPerPacket / channels, 64));
            haveDesc = true;
        } else if (type == "data") {
            if (!haveDesc)
                return tl::unexpected(QStringLiteral("The CAF data comes before its format."));
            m_dataOffset = bodyStart + 4; // edit count
            const qint64 available = std::max<qint64>(0, fileSize - m_dataOffset);
            const qint64 bytes = size < 0 ? available : std::min(available, size - 4);
            m_dataBytes = std::max<qint64>(0, bytes);
            return {};
        }
        if (size < 0 || size > fileSize || !m_file->seek(bodyStart + size))
            break;
    }
    return tl::unexpected(QStringLiteral("The CAF file has no audio data."));
}

tl::expected<void, QString> PcmAudioFile::parseWav()
{
    const QByteArray header = m_file->read(12);
    if (header.size() < 12 || header.mid(8, 4) != "WAVE")
        return tl::unexpected(QStringLiteral("The file is not a WAV file."));
    bool haveFormat = false;
    const qint64 fileSize = m_file->size();
    for (int i = 0; i < kMaxChunkScan; ++i) {
        const QByteArray chunk = m_file->read(8);
        if (chunk.size() < 8)
            break;
        const QByteArray type = chunk.left(4);
        const qint64 size = le32(chunk.constData() + 4);
        const qint64 bodyStart = m_file->pos();
        if (type == "fmt ") {
            const QByteArray fmt = m_file->read(std::min<qint64>(size, 40));
            if (fmt.size() < 16)
                return tl::unexpected(QStringLiteral("The WAV format chunk is cut short."));
            quint16 tag = le16(fmt.constData());
            if (tag == 0xFFFE && fmt.size() >= 26)
                tag = le16(fmt.constData() + 24);
            m_channels = le16(fmt.constData() + 2);
            m_sampleRate = le32(fmt.constData() + 4);
            const int blockAlign = le16(fmt.constData() + 12);
            m_bitsPerSample = le16(fmt.constData() + 14);
            if (tag == 1)
                m_encoding = m_bitsPerSample == 8 ? Encoding::unsignedInt : Encoding::signedInt;
            else if (tag == 3)
                m_encoding = Encoding::floating;
            else
                return tl::unexpected(QStringLiteral("The WAV file does not hold PCM audio."));
            if (m_channels <= 0 || blockAlign == 0 || blockAlign % m_channels != 0)
                return tl::unexpected(QStringLiteral("The WAV block layout is not supported."));
            m_bytesPerSample = blockAlign / m_channels;
            m_littleEndian = true;
            haveFormat = true;
        } else if (type == "data") {
            if (!haveFormat)
                return tl::unexpected(QStringLiteral("The WAV data comes before its format."));
            m_dataOffset = bodyStart;
            m_dataBytes = std::min(size, std::max<qint64>(0, fileSize - bodyStart));
            return {};
        }
        if (!m_file->seek(bodyStart + size + (size & 1)))
            break;
    }
    return tl::unexpected(QStringLiteral("The WAV file has no audio data."));
}

tl::expected<void, QString> PcmAudioFile::checkFormat()
{
    if (!(m_sampleRate > 0) || !std::isfinite(m_sampleRate))
        return tl::unexpected(QStringLiteral("The audio file has no valid sample rate."));
    const bool intOk = m_encoding != Encoding::floating && m_bitsPerSample >= 1
        && m_bitsPerSample <= 32 && m_bytesPerSample >= (m_bitsPerSample + 7) / 8
        && m_bytesPerSample <= 4;
    const bool floatOk = m_encoding == Encoding::floating
        && ((m_bitsPerSample == 32 && m_bytesPerSample == 4)
            || (m_bitsPerSample == 64 && m_bytesPerSample == 8));
    if (!intOk && !floatOk)
        return tl::unexpected(QStringLiteral("The audio sample format is not supported."));
    // Only a format known to be sound may divide anything.
    m_frames = m_dataBytes / (qint64(m_bytesPerSample) * m_channels);
    return {};
}

tl::expected<qint64, QString> PcmAudioFile::read(qint16* out, qint64 maxFrames)
{
    const qint64 frames = std::min(maxFrames, m_frames - m_position);
    if (frames <= 0)
        return 0;
    const qint64 samples = frames * m_channels;
    const qint64 bytes = samples * m_bytesPerSample;
    if (m_bytesPerSample == 2 && m_encoding == Encoding::signedInt && m_littleEndian
        && m_bitsPerSample == 16 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (m_file->read(reinterpret_cast<char*>(out), bytes) != bytes)
            return tl::unexpected(m_file->error() != QFileDevice::NoError
                    ? m_file->errorString()
                    : QStringLiteral("The audio data ended early."));
        m_position += frames;
        return frames;
    }
    m_scratch.resize(bytes);
    if (m_file->read(m_scratch.data(), bytes) != bytes)
        return tl::unexpected(m_file->error() != QFileDevice::NoError
                ? m_file->errorString()
                : QStringLiteral("The audio data ended early."));
    const auto* p = reinterpret_cast<const unsigned char*>(m_scratch.constData());
    const int width = m_bytesPerSample;
    for (qint64 i = 0; i < samples; ++i, p += width) {
        if (m_encoding == Encoding::floating) {
            unsigned char raw[8];
            for (int b = 0; b < width; ++b)
                raw[b]
                    = m_littleEndian == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? p[b] : p[width - 1 - b];
            if (width == 4) {
                float value;
                std::memcpy(&value, raw, 4);
                out[i] = clampToInt16(value);
            } else {
                double value;
                std::memcpy(&value, raw, 8);
                out[i] = clampToInt16(value);
            }
            continue;
        }
        // Integers: assemble the most significant bytes into the top of 32 bits.
        quint32 word = 0;
        for (int b = 0; b < width; ++b) {
            const unsigned char byte = m_littleEndian ? p[width - 1 - b] : p[b];
            word |= quint32(byte) << (24 - 8 * b);
        }
        if (m_encoding == Encoding::unsignedInt)
            word ^= 0x80000000u;
        out[i] = static_cast<qint16>(static_cast<qint32>(word) >> 16);
    }
    m_position += frames;
    return frames;
}

tl::expected<std::vector<qint16>, QString> PcmAudioFile::readMono(const QString& path, double rate)
{
    auto file = PcmAudioFile::open(path);
    if (!file)
        return tl::unexpected(file.error());
    const int channels = std::max(1, file->channels());
    const double fileRate = file->sampleRate();
    std::vector<qint16> speech;
    if (fileRate <= 0 || rate <= 0)
        return speech;
    const double step = fileRate / rate;
    speech.reserve(std::size_t(double(std::max<qint64>(0, file->length())) / step) + 1);
    auto put = [&speech](double value) {
        speech.push_back(qint16(std::clamp(std::lround(value), -32768L, 32767L)));
    };
    // Resampled as it is read: a long take is never held whole at its own rate.
    std::vector<qint16> block(std::size_t(4096 * channels));
    double position = 0;
    qint64 index = -1;
    float previous = 0;
    while (true) {
        const auto frames = file->read(block.data(), 4096);
        if (!frames)
            return tl::unexpected(frames.error());
        if (*frames == 0)
            break;
        for (qint64 frame = 0; frame < *frames; ++frame) {
            float sum = 0;
            for (int channel = 0; channel < channels; ++channel)
                sum += block[std::size_t(frame * channels + channel)];
            const float sample = sum / float(channels);
            ++index;
            // Every point between the previous frame and this one.
            for (; index > 0 && position < double(index); position = double(speech.size()) * step)
                put(previous + (sample - previous) * (position - double(index - 1)));
            previous = sample;
        }
    }
    if (index >= 0 && position <= double(index))
        put(previous);
    return speech;
}

tl::expected<void, QString> PcmAudioFile::writeCaf(
    const QString& path, double sampleRate, int channels, std::span<const qint16> samples)
{
    if (channels <= 0 || !(sampleRate > 0))
        return tl::unexpected(QStringLiteral("The audio format is not valid."));
    QFile::remove(path);
    QSaveFile file(path);
    if (!openToSave(file))
        return tl::unexpected(file.errorString());

    QByteArray head;
    auto put32 = [&head](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        head.append(b, 4);
    };
    auto put64 = [&head](quint64 v) {
        char b[8];
        qToBigEndian(v, b);
        head.append(b, 8);
    };
    head.append("caff", 4);
    head.append("\x00\x01\x00\x00", 4);
    head.append("desc", 4);
    put64(32);
    quint64 rateBits;
    std::memcpy(&rateBits, &sampleRate, 8);
    put64(rateBits);
    head.append("lpcm", 4);
    put32(2); // signed integer, little-endian
    put32(quint32(2 * channels));
    put32(1);
    put32(quint32(channels));
    put32(16);
    head.append("data", 4);
    put64(quint64(samples.size()) * 2 + 4);
    put32(0); // edit count
    if (file.write(head) != head.size())
        return tl::unexpected(file.errorString());

    const qint64 bytes = qint64(samples.size()) * 2;
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (file.write(reinterpret_cast<const char*>(samples.data()), bytes) != bytes)
            return tl::unexpected(file.errorString());
    } else {
        QByteArray swapped(bytes, Qt::Uninitialized);
        qToLittleEndian<qint16>(samples.data(), samples.size(), swapped.data());
        if (file.write(swapped) != bytes)
            return tl::unexpected(file.errorString());
    }
    if (!file.commit())
        return tl::unexpected(file.errorString());
    return {};
}

} // namespace lumavert
