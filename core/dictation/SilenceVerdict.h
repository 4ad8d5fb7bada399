#pragma once

namespace lumavert {

struct SilenceVerdict
{
    // What the local silence check measured; copied field for field into the session record.
    struct Evidence
    {
        double floorDB = 0; // dBFS
        int buffersAbove6dB = 0;
        int buffersAbove12dB = 0;
        double bufferMs = 0;
        bool silent = false;

        bool operator==(const Evidence&) const = default;
    };
};

} // namespace lumavert
