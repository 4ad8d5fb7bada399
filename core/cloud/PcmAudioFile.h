#pragma once

#include <QFile>
#include <QString>

#include <tl/expected.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lumavert {

// Reads an uncompressed audio file (CAF or WAV: linear PCM of 8 to 32 bits, or 32/64-bit float)
// as interleaved signed 16-bit samples, block by block, the way the encoders want it.
class PcmAudioFile
{
public:
    static tl::expected<PcmAudioFile, QString> open(const QString& path);

    PcmAudioFile(PcmAudioFile&&) noexcept;
    PcmAudioFile& operator=(PcmAudioFile&&) noexcept;
    ~PcmAudioFile();

    double sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    // Frames the file holds.
    qint64 length() const { return m_frames; }
    qint64 position() const { return m_position; }

    // Reads up to `maxFrames` frames into `out` (room for maxFrames × channels samples); returns
    // the frames read, 0 at the end.
    tl::expected<qint64, QString> read(qint16* out, qint64 maxFrames);

    // The whole file as mono at `rate`: channels averaged, other rates interpolated.
    static tl::expected<std::vector<qint16>, QString> readMono(const QString& path, double rate);

    // Writes interleaved 16-bit samples as a complete little-endian linear-PCM CAF file,
    // replacing any file at the path.
    static tl::expected<void, QString> writeCaf(
        const QString& path, double sampleRate, int channels, std::span<const qint16> samples);

private:
    enum class Encoding { signedInt, unsignedInt, floating };

    PcmAudioFile() = default;
    tl::expected<void, QString> parseCaf();
    tl::expected<void, QString> parseWav();
    tl::expected<void, QString> checkFormat();

    std::unique_ptr<QFile> m_file;
    double m_sampleRate = 0;
    int m_channels = 0;
    int m_bitsPerSample = 0;
    int m_bytesPerSample = 0;
    Encoding m_encoding = Encoding::signedInt;
    bool m_littleEndian = true;
    qint64 m_dataOffset = 0;
    qint64 m_dataBytes = 0;
    qint64 m_frames = 0;
    qint64 m_position = 0;
    QByteArray m_scratch;
};

} // namespace lumavert
