#include "core/input/DigitalSilence.h"

namespace lumavert {

double DigitalSilence::windowFor(MicTransport transport)
{
    return transport == MicTransport::bluetooth ? 5.0 : 1.5;
}

bool DigitalSilence::ingest(float peak, double seconds)
{
    if (tripped)
        return false;
    // NaN is "not exactly zero" too.
    if (!(peak == 0.0f)) {
        zeroSeconds = 0;
        return false;
    }
    zeroSeconds += seconds;
    if (zeroSeconds >= window) {
        tripped = true;
        return true;
    }
    return false;
}

} // namespace lumavert
