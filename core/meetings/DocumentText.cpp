#include "core/meetings/AudioImportController.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <array>

// The readers of a transcript's bytes and of a Word document, apart from the import's
// coroutines so that the fuzzer can see into them.
namespace lumavert::AudioImportController {
namespace {

// Windows-1252's own characters in 0x80-0x9F; the rest of the range is Latin-1's.
constexpr std::array<char16_t, 32> cp1252High { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026,
    0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018,
    0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D,
    0x017E, 0x0178 };

QString windows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(
            value >= 0x80 && value <= 0x9F ? QChar(cp1252High[value - 0x80]) : QChar(value));
    }
    return text;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Which byte of each pair is NUL throughout the start of the text: 1 little-endian, 0 big.
std::optional<int> alternateNuls(const QByteArray& bytes)
{
    const qsizetype length = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (length < 2)
        return std::nullopt;
    for (const int zero : { 1, 0 }) {
        bool all = true;
        bool other = false;
        for (qsizetype i = 0; i + 1 < length && all; i += 2) {
            all = bytes.at(i + zero) == '\0';
            other = other || bytes.at(i + 1 - zero) != '\0';
        }
        if (all && other)
            return zero;
    }
    return std::nullopt;
}

quint32 le32(const QByteArray& data, qsizetype at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
        | quint32(bytes[3]) << 24;
}

quint16 le16(const QByteArray& data, qsizetype at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return quint16(bytes[0] | bytes[1] << 8);
}

std::optional<QByteArray> inflateRaw(const QByteArray& input, qint64 cap)
{
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray output;
    std::array<char, 65536> buffer {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        output.append(buffer.data(), qsizetype(buffer.size() - stream.avail_out));
        if (output.size() > cap) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

// One member of a zip file, read through its central directory entry.
std::optional<QByteArray> zipMember(const QByteArray& zip, const QString& wanted, qint64 cap)
{
    const qsizetype size = zip.size();
    qsizetype end = -1;
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (le32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        return std::nullopt;
    const quint16 entries = le16(zip, end + 10);
    qsizetype at = qsizetype(le32(zip, end + 16));
    for (quint16 i = 0; i < entries; ++i) {
        if (at + 46 > size || le32(zip, at) != 0x02014b50)
            return std::nullopt;
        const quint16 method = le16(zip, at + 10);
        const quint32 packed = le32(zip, at + 20);
        const quint32 unpacked = le32(zip, at + 24);
        const quint16 nameLength = le16(zip, at + 28);
        const quint16 extra = le16(zip, at + 30);
        const quint16 comment = le16(zip, at + 32);
        const quint32 local = le32(zip, at + 42);
        if (at + 46 + nameLength > size)
            return std::nullopt;
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
        if (name != wanted)
            continue;
        if (qint64(unpacked) > cap || qsizetype(local) + 30 > size
            || le32(zip, qsizetype(local)) != 0x04034b50)
            return std::nullopt;
        const qsizetype data = qsizetype(local) + 30 + le16(zip, qsizetype(local) + 26)
            + le16(zip, qsizetype(local) + 28);
        if (data + qsizetype(packed) > size)
            return std::nullopt;
        const QByteArray member = zip.mid(data, qsizetype(packed));
        if (method == 0)
            return member;
        if (method == 8)
            return inflateRaw(member, cap);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // NUL is valid UTF-8, but no text has one in every other byte.
    if (const auto zero = alternateNuls(bytes))
        return QStringDecoder(*zero == 1 ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
            .decode(bytes);
    if (auto text = strictUtf8(bytes))
        return *text;
    return windows1252(bytes);
}

std::optional<QString> docxText(const QByteArray& zip)
{
    const std::optional<QByteArray> body
        = zipMember(zip, QStringLiteral("word/document.xml"), maxDocumentText);
    if (!body)
        return std::nullopt;
    QXmlStreamReader xml(*body);
    QString text;
    bool inText = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("t"))
                inText = true;
            else if (xml.name() == QLatin1String("tab"))
                text.append(QLatin1Char('\t'));
            else if (xml.name() == QLatin1String("br") || xml.name() == QLatin1String("cr"))
                text.append(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("t"))
                inText = false;
            else if (xml.name() == QLatin1String("p"))
                text.append(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                text.append(xml.text());
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return text;
}

} // namespace lumavert::AudioImportController
