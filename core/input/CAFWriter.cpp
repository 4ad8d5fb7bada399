#include "core/input/CAFWriter.h"

#include "core/foundation/FileLayout.h"

#include <QtEndian>

#include <cstring>

namespace lumavert {
namespace {

constexpr quint32 fourcc(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16)
        | (quint32(quint8(text[2])) << 8) | quint32(quint8(text[3]));
}

// Linear PCM flags: bit 0 float, bit 1 little-endian.
constexpr quint32 kLittleEndianFlag = 2;

void putBE32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void putBE16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void putBE64(QByteArray& out, quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    out.append(bytes, 8);
}

} // namespace

CAFWriter::CAFWriter(const QString& path, const AudioFormat& format)
    : m_file(path)
    , m_format(format)
{
}

CAFWriter::~CAFWriter()
{
    close();
}

tl::expected<std::unique_ptr<CAFWriter>, CAFWriter::Error> CAFWriter::open(
    const QString& path, const AudioFormat& format)
{
    std::unique_ptr<CAFWriter> writer(new CAFWriter(path, format));
    if (auto opened = writer->openFile(); !opened)
        return tl::make_unexpected(opened.error());
    return writer;
}

tl::expected<void, CAFWriter::Error> CAFWriter::openFile()
{
    if (m_format.sampleFormat != AudioFormat::SampleFormat::int16 || !m_format.interleaved
        || !(m_format.sampleRate > 0) || m_format.channelCount == 0)
        return tl::make_unexpected(error(QStringLiteral("unsupported format")));
    // A failure to remove (there was nothing) is not an error; opening below fails anyway when
    // something is really in the way.
    QFile::remove(m_file.fileName());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tl::make_unexpected(error(m_file.errorString()));
    FileLayout::makePrivate(m_file);
    return writeHeader();
}

tl::expected<void, CAFWriter::Error> CAFWriter::writeHeader()
{
    QByteArray header;
    header.append("caff", 4);
    putBE16(header, 1); // file version
    putBE16(header, 0); // flags

    header.append("desc", 4);
    putBE64(header, 32);
    double rate = m_format.sampleRate;
    quint64 rateBits;
    std::memcpy(&rateBits, &rate, sizeof rateBits);
    putBE64(header, rateBits);
    putBE32(header, fourcc("lpcm"));
    putBE32(header, kLittleEndianFlag);
    putBE32(header, 2 * m_format.channelCount); // bytes per packet
    putBE32(header, 1); // frames per packet
    putBE32(header, m_format.channelCount);
    putBE32(header, 16);

    header.append("data", 4);
    m_dataSizeOffset = header.size();
    putBE64(header, ~quint64(0)); // open until close
    putBE32(header, 0); // edit count

    if (m_file.write(header) != header.size())
        return tl::make_unexpected(error(m_file.errorString()));
    if (!m_file.flush())
        return tl::make_unexpected(error(m_file.errorString()));
    return {};
}

tl::expected<void, CAFWriter::Error> CAFWriter::write(const qint16* samples, quint32 frames)
{
    if (!m_file.isOpen())
        return tl::make_unexpected(error(QStringLiteral("file is closed")));
    const qint64 bytes = qint64(frames) * m_format.channelCount * 2;
    const char* data = reinterpret_cast<const char*>(samples);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    QByteArray swapped(data, bytes);
    qToLittleEndian<qint16>(samples, qint64(frames) * m_format.channelCount, swapped.data());
    data = swapped.constData();
#endif
    if (m_file.write(data, bytes) != bytes || !m_file.flush())
        return tl::make_unexpected(error(m_file.errorString()));
    m_frames += frames;
    return {};
}

void CAFWriter::close()
{
    if (!m_file.isOpen())
        return;
    const quint64 dataSize = 4 + quint64(m_frames) * m_format.channelCount * 2;
    char bytes[8];
    qToBigEndian(dataSize, bytes);
    if (m_file.seek(m_dataSizeOffset))
        m_file.write(bytes, 8);
    m_file.close();
}

CAFWriter::Error CAFWriter::error(const QString& description) const
{
    return Error { m_file.fileName(), description };
}

} // namespace lumavert
