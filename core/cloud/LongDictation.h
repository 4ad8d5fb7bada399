#pragma once

#include "core/cloud/FLACEncoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <optional>
#include <vector>

namespace lumavert {

// Cuts a long recording at quiet points into FLAC pieces for upload, and joins the texts the
// model returns for them.
namespace LongDictation {

struct Piece
{
    QByteArray flac;
    double seconds = 0;
};

inline constexpr qint64 readBlockFrames = 262144;
inline constexpr double levelWindowSeconds = 0.03;
inline constexpr double levelScale = 32767;
inline constexpr double minimumPieceSeconds = 240;
inline constexpr double maximumPieceSeconds = 420;
inline constexpr double pauseSeconds = 0.7;

struct Error
{
    enum class Kind {
        // The recording cannot be opened or read.
        audio,
        // The recording has more than one channel; the cutter reads mono only.
        notMono,
        // The temporary folder cannot be made.
        folder,
        // A piece cannot be written or read back.
        piece,
        // A piece cannot be encoded; `encodeError` tells why.
        encode,
    };
    Kind kind;
    QString description;
    std::optional<FLACEncoder::EncodeError> encodeError;

    bool operator==(const Error&) const = default;
};

// The recording (16-bit mono PCM) as pieces in recording order; empty for a recording without
// frames. Works in a folder of its own under the temporary directory, gone when this returns.
tl::expected<std::vector<Piece>, Error> pieces(const QString& cafURL);

// The piece texts in order, each without a leading "text box:"-style label, joined by single
// spaces (none after a line feed) and trimmed.
QString join(const QStringList& texts);

// Writes `frameCount` frames of `samples` from `firstFrame` on as a new CAF file.
tl::expected<void, QString> writePiece(const QString& url, double sampleRate, qint64 frameCount,
    const std::vector<qint16>& samples, qint64 firstFrame);

// Deletes a file or folder, ignoring any failure.
void removeQuietly(const QString& path);

} // namespace LongDictation
} // namespace lumavert
