#include "app/transcribe/StageFormat.h"

#include "app/pill/RecordingWaveform.h"
#include "app/transcribe/TranscribeStage.h"

#include <cmath>

namespace lumavert {

QString StageFormat::timeText(double seconds)
{
    return RecordingWaveform::timeText(std::isnan(seconds) ? 0 : seconds);
}

QString StageFormat::speedText(double rate)
{
    return TranscribeStage::speedText(rate);
}

QVariantList StageFormat::speeds()
{
    QVariantList out;
    for (const float speed : TranscribeStage::speeds)
        out.append(double(speed));
    return out;
}

} // namespace lumavert
