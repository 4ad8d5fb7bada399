#include "app/transcribe/StageFormat.h"

#include "app/transcribe/PlayerBar.h"
#include "app/transcribe/TranscribeStage.h"
#include "app/transcribe/TranscriptPlayer.h"

namespace lumavert {

QString StageFormat::timeText(double seconds)
{
    return PlayerBar::timeText(seconds);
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
