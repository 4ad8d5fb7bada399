#pragma once

#include "base/CancelToken.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace lumavert {

// The platform's own media readers, in our process: an asset reader (mixes every audio track)
// and an audio file reader with a sample-rate converter. Both deliver mono 16 kHz floats.
class MediaReader
{
public:
    enum class Outcome {
        done,
        unreadable,
        noAudio,
        protectedContent,
        // The buffers of the file reader's converter could not be made.
        empty,
        cancelled,
        // The sink refused a batch; its own failure says why.
        sinkFailed,
    };
    // Takes one batch; false stops the reading.
    using Sink = std::function<bool(std::span<const float>)>;

    // What the asset reader learns of a file without decoding it. `outcome` is `done`, a load
    // failure (`unreadable`) or `protectedContent`.
    struct AssetInfo
    {
        Outcome outcome = Outcome::unreadable;
        double duration = 0;
        int audioTracks = 0;
        int videoTracks = 0;
    };

    virtual ~MediaReader() = default;
    virtual AssetInfo probeAsset(const QString& path) = 0;
    // The length in seconds as the audio file reader reports it.
    virtual std::optional<double> fileDuration(const QString& path) = 0;
    virtual Outcome readAsset(const QString& path, const Sink& sink, const CancelToken& cancel) = 0;
    virtual Outcome readAudioFile(const QString& path, const Sink& sink, const CancelToken& cancel)
        = 0;

    static std::shared_ptr<MediaReader> current();
    static void install(std::shared_ptr<MediaReader> reader);
};

// No media parser runs in our process: every file goes on to the sandboxed decoder.
class NoMediaReader final : public MediaReader
{
public:
    AssetInfo probeAsset(const QString&) override { return {}; }
    std::optional<double> fileDuration(const QString&) override { return std::nullopt; }
    Outcome readAsset(const QString&, const Sink&, const CancelToken&) override
    {
        return Outcome::unreadable;
    }
    Outcome readAudioFile(const QString&, const Sink&, const CancelToken&) override
    {
        return Outcome::unreadable;
    }
};

} // namespace lumavert
