#pragma once

// What must hold for any bytes read as a Word document, and for any body inside a well-formed
// one: shared by the fuzz target and the seeded corpus test.

#include "core/meetings/AudioImportController.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zlib.h>

namespace lumavert::fuzz {

inline void putLe16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

inline void putLe32(QByteArray& out, quint32 value)
{
    putLe16(out, value & 0xffff);
    putLe16(out, value >> 16);
}

inline QByteArray rawDeflate(const QByteArray& data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// A zip file of one member, stored or deflated, as a writer of documents makes it.
inline QByteArray zipOf(const QByteArray& name, const QByteArray& data, bool deflated)
{
    const QByteArray packed = deflated ? rawDeflate(data) : data;
    const quint32 crc
        = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    const quint16 method = deflated ? 8 : 0;
    QByteArray zip;
    putLe32(zip, 0x04034b50);
    for (quint32 field : { 20u, 0u, quint32(method), 0u, 0u })
        putLe16(zip, field);
    putLe32(zip, crc);
    putLe32(zip, quint32(packed.size()));
    putLe32(zip, quint32(data.size()));
    putLe16(zip, quint32(name.size()));
    putLe16(zip, 0);
    zip += name + packed;
    const quint32 directory = quint32(zip.size());
    putLe32(zip, 0x02014b50);
    for (quint32 field : { 20u, 20u, 0u, quint32(method), 0u, 0u })
        putLe16(zip, field);
    putLe32(zip, crc);
    putLe32(zip, quint32(packed.size()));
    putLe32(zip, quint32(data.size()));
    for (quint32 field : { quint32(name.size()), 0u, 0u, 0u, 0u })
        putLe16(zip, field);
    putLe32(zip, 0);
    putLe32(zip, 0);
    zip += name;
    const quint32 directorySize = quint32(zip.size()) - directory;
    putLe32(zip, 0x06054b50);
    for (quint32 field : { 0u, 0u, 1u, 1u })
        putLe16(zip, field);
    putLe32(zip, directorySize);
    putLe32(zip, directory);
    putLe16(zip, 0);
    return zip;
}

inline QStringList docxTextViolations(const QByteArray& bytes)
{
    using AudioImportController::docxText;
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    // The bytes as the whole file.
    if (const auto text = docxText(bytes))
        check(text->size() <= AudioImportController::maxDocumentText, "the text is capped");

    // The bytes as the body of a well-formed document.
    const QByteArray body("word/document.xml");
    const auto stored = docxText(zipOf(body, bytes, false));
    // Only a declared entity can make more text than its markup.
    if (stored && !bytes.contains("ENTITY"))
        check(stored->size() <= bytes.size(), "the text is no longer than its markup");
    check(docxText(zipOf(body, bytes, true)) == stored, "a deflated body reads as a stored one");
    check(!docxText(zipOf("word/styles.xml", bytes, false)), "only the body is read");

    // Any bytes decode to some text; a byte order mark decides alone.
    (void)AudioImportController::decodeText(bytes);
    check(AudioImportController::decodeText(QByteArray("\xEF\xBB\xBF") + bytes)
            == QString::fromUtf8(bytes),
        "a UTF-8 mark reads the rest as UTF-8");
    return violations;
}

} // namespace lumavert::fuzz
