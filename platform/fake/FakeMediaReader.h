#pragma once

#include "platform/MediaReader.h"

#include <vector>

namespace lumavert {

// Readers that deliver scripted batches, then end with a scripted outcome.
class FakeMediaReader final : public MediaReader
{
public:
    struct Script
    {
        std::vector<std::vector<float>> batches {};
        Outcome outcome = Outcome::unreadable;
    };
    AssetInfo info;
    std::optional<double> duration;
    Script asset;
    Script audioFile;
    int assetReads = 0;
    int audioFileReads = 0;

    AssetInfo probeAsset(const QString&) override { return info; }
    std::optional<double> fileDuration(const QString&) override { return duration; }
    Outcome readAsset(const QString&, const Sink& sink, const CancelToken& cancel) override
    {
        ++assetReads;
        return play(asset, sink, cancel);
    }
    Outcome readAudioFile(const QString&, const Sink& sink, const CancelToken& cancel) override
    {
        ++audioFileReads;
        return play(audioFile, sink, cancel);
    }

private:
    static Outcome play(const Script& script, const Sink& sink, const CancelToken& cancel)
    {
        for (const auto& batch : script.batches) {
            if (cancel.isCancelled())
                return Outcome::cancelled;
            if (!sink(batch))
                return Outcome::sinkFailed;
        }
        return script.outcome;
    }
};

} // namespace lumavert
