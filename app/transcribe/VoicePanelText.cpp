#include "app/transcribe/VoicePanelText.h"

#include "app/transcribe/VoiceMessagePanelTexts.h"

namespace lumavert {

VoicePanelText::VoicePanelText(QObject* parent)
    : QObject(parent)
{
}

bool VoicePanelText::startsRightToLeft(const QString& text) const
{
    return VoiceMessagePanelTexts::startsRightToLeft(text);
}

} // namespace lumavert
