#pragma once

#include "base/CancelToken.h"
#include "core/meetings/AudioImportFailure.h"

#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumavert {

class MediaProcess;
class MediaSandbox;

// The external media decoder ("ffmpeg"), run confined by the MediaSandbox seam. No state: every
// probe and decode starts one child process and waits for it.
namespace FFmpeg {

struct AudioStream
{
    // Lower case; absent when none was printed, empty or "und".
    std::optional<QString> language;
    bool isDefault = false;
    bool operator==(const AudioStream&) const = default;
};

struct Info
{
    std::optional<double> duration;
    std::vector<AudioStream> audio;
    // A video stream that is not cover art.
    bool hasVideo = false;
    bool operator==(const Info&) const = default;
};

// Receives each batch of decoded samples (mono, 16 kHz, 32-bit float, in stream order); its
// failure ends the decode and is passed on unchanged.
using Sink = std::function<tl::expected<void, AudioImport::Error>(std::span<const float>)>;

// The probe's limit: a decoder that says nothing more for this long is killed.
inline constexpr std::chrono::seconds probeLimit { 60 };

std::optional<QString> executableURL(MediaSandbox& sandbox);
bool isAvailable(MediaSandbox& sandbox);

// Our open file reaches the decoder as standard input, read through this name: it can seek,
// where "pipe:0" cannot (an M4A with its index at the end decodes to nothing).
inline constexpr const char* inputURL = "file:/dev/stdin";

QStringList probeArguments();
tl::expected<Info, AudioImport::Failure> probe(MediaSandbox& sandbox, const QString& path);
Info parseProbe(const QString& text);

std::vector<int> tracksToMix(const std::vector<AudioStream>& audio);
QStringList decodeArguments(const std::vector<int>& positions);
tl::expected<void, AudioImport::Error> decode(MediaSandbox& sandbox, const QString& path,
    const std::vector<int>& positions, const Sink& sink, const CancelToken& cancel);

// The playable copy's encoder: our samples (f32le, mono, 16 kHz) on standard input, AAC in an
// M4A on standard output, which must be a seekable file. The fast coder takes a fifth of the
// default one's time for the same piece.
QStringList encodeArguments();
// Nothing when there is no decoder or it cannot start.
std::unique_ptr<MediaProcess> startEncoder(MediaSandbox& sandbox, int output);

} // namespace FFmpeg
} // namespace lumavert
