#pragma once

#include "platform/AudioInput.h"

#include <QFile>
#include <QString>

#include <tl/expected.hpp>

#include <memory>

namespace lumavert {

// Writes the audio file of a capture: a CAF file of 16-bit little-endian linear PCM. The data
// chunk's size is left open while recording (so a file cut short still reads) and set on close.
class CAFWriter
{
public:
    struct Error
    {
        QString path;
        QString description;
        bool operator==(const Error&) const = default;
    };

    virtual ~CAFWriter();

    // Removes any file at the path first. Only 16-bit integer interleaved formats are written.
    static tl::expected<std::unique_ptr<CAFWriter>, Error> open(
        const QString& path, const AudioFormat& format);

    // Appends interleaved frames.
    virtual tl::expected<void, Error> write(const qint16* samples, quint32 frames);
    // Finishes the header; later writes fail. Also done by the destructor.
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    qint64 framesWritten() const { return m_frames; }
    const AudioFormat& format() const { return m_format; }

protected:
    CAFWriter(const QString& path, const AudioFormat& format);
    // Replaces the file at the path and writes the header.
    tl::expected<void, Error> openFile();

private:
    tl::expected<void, Error> writeHeader();
    Error error(const QString& description) const;

    QFile m_file;
    AudioFormat m_format;
    qint64 m_frames = 0;
    qint64 m_dataSizeOffset = 0;
};

} // namespace lumavert
