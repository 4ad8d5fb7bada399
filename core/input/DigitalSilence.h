#pragma once

#include "core/input/MicDevice.h"

namespace lumavert {

// Notices an input that delivers nothing but exact zeros for a while (a dead or muted device
// that still claims to record).
struct DigitalSilence
{
    double window = 1.5;
    double zeroSeconds = 0;
    bool tripped = false;

    DigitalSilence() = default;
    explicit DigitalSilence(double window)
        : window(window)
    {
    }

    // Bluetooth inputs take longer to deliver their first real samples.
    static double windowFor(MicTransport transport);

    // Feeds one buffer; true exactly when this buffer trips the detector.
    bool ingest(float peak, double seconds);

    bool operator==(const DigitalSilence&) const = default;
};

} // namespace lumavert
