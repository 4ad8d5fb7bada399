#pragma once

#include <QtGlobal>

#include <vector>

namespace lumavert {

// What a finished capture returns.
struct AudioCaptureResult
{
    // 16 kHz frames written to the file.
    qint64 framesWritten = 0;
    double durationSeconds = 0;
    // Audio seconds at which the input device changed.
    std::vector<double> gapMarkers;
    // From the microphone buffers when they could be metered, else from the written audio.
    float peakLevel = 0;
    float writtenPeakLevel = 0;
    // When false, peakLevel is 0 and says nothing about the audio.
    bool peakIsTrustworthy = false;
    // Display level of each microphone buffer, at most 6,000.
    std::vector<float> levels;
    // Microphone buffers lost because the writer fell behind; the file has a hole for each.
    int droppedBuffers = 0;

    bool operator==(const AudioCaptureResult&) const = default;
};

} // namespace lumavert
