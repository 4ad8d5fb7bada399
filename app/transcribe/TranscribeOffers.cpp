#include "app/transcribe/TranscribeOffers.h"

#include "core/foundation/SettingsStore.h"
#include "core/meetings/TranscriptFiles.h"

namespace lumavert {

bool VoiceNoteOpenerOffer::shouldOfferDefault()
{
    return TranscriptFiles::shouldOfferDefault();
}

QCoro::Task<void> VoiceNoteOpenerOffer::makeVoiceNoteDefault()
{
    co_await TranscriptFiles::makeVoiceNoteDefault();
}

bool VoiceNoteOpenerOffer::shouldOffer() const
{
    return TranscriptFiles::shouldOfferDefault();
}

void VoiceNoteOpenerOffer::decline()
{
    SettingsStore().markVoiceNoteDefaultOffered();
}

QCoro::Task<void> VoiceNoteOpenerOffer::accept()
{
    co_await TranscriptFiles::makeVoiceNoteDefault();
}

} // namespace lumavert
