#pragma once

#include <QIODevice>
#include <QString>

#include <tl/expected.hpp>

#include <cstdint>
#include <memory>

namespace lumavert {

// Turns a PCM audio file into a FLAC file of the same rate and channel count (16-bit samples),
// for upload. Stateless; one call encodes one file and blocks its thread while it runs.
namespace FLACEncoder {

struct Kernels;

struct Output
{
    QString url;
    // Size of the finished file; 0 when it cannot be read.
    qint64 byteCount = 0;
    double encodeSeconds = 0;
};

struct EncodeError
{
    enum class Kind { readFailed, writeFailed };
    Kind kind;
    QString description;

    static EncodeError readFailed(QString text) { return { Kind::readFailed, std::move(text) }; }
    static EncodeError writeFailed(QString text) { return { Kind::writeFailed, std::move(text) }; }
    bool operator==(const EncodeError&) const = default;
};

// The output's folder must exist; a file already at `flacURL` is replaced. A partly written
// output stays in place when writing fails midway.
tl::expected<Output, EncodeError> encode(const QString& cafURL, const QString& flacURL);

// Streams interleaved 16-bit PCM into a FLAC stream on a seekable device: fixed and LPC
// predictors, partitioned Rice residuals, adaptive mid/side for two channels, and the STREAMINFO
// (with the MD5 of the samples) rewritten at the end.
class StreamWriter
{
public:
    static constexpr int blockSize = 4096;
    static constexpr int maxChannels = 8;

    StreamWriter(QIODevice& device, int sampleRate, int channels);
    // With the given set of inner loops instead of the fastest this processor runs.
    StreamWriter(QIODevice& device, int sampleRate, int channels, const Kernels& kernels);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Writes the stream header. Fails for a rate or channel count FLAC cannot carry.
    tl::expected<void, QString> begin();
    // Any number of frames per call; a block is encoded whenever one is full.
    tl::expected<void, QString> write(const qint16* interleaved, qint64 frames);
    // Encodes what is left and rewrites the header with the totals.
    tl::expected<void, QString> finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace FLACEncoder
} // namespace lumavert
