#pragma once

#include "app/meetings/TranscriptPlayback.h"

#include "app/transcribe/TranscribeAudio.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/transcribe/VoiceMessagePanelFeed.h"

namespace lumavert {

// The one offer to open received voice notes, as the Transcribe page and the voice-message
// panel both make it, over the desktop's default applications.
class VoiceNoteOpenerOffer final : public TranscribeOpenerOffer, public VoiceNoteOffer
{
public:
    bool shouldOfferDefault() override;
    QCoro::Task<void> makeVoiceNoteDefault() override;
    bool shouldOffer() const override;
    void decline() override;
    QCoro::Task<void> accept() override;
};

// The page's kept copies of transcribed audio, through the one place that keeps them.
class PageKeptAudio final : public TranscribeKeptAudio
{
public:
    explicit PageKeptAudio(TranscribeAudio& audio)
        : m_audio(audio)
    {
    }
    int itemsWithKeptAudioCount(const std::vector<Meeting>& meetings) override
    {
        return m_audio.itemsWithKeptAudioCount(meetings);
    }
    void purgeKeptAudio(const std::vector<Meeting>& meetings) override
    {
        m_audio.purgeKeptAudio(meetings);
    }

private:
    TranscribeAudio& m_audio;
};

// A detail page's "Delete Audio…" over the kept copies, read again from the store each time.
class DetailKeptAudio final : public MeetingKeptAudio
{
public:
    explicit DetailKeptAudio(TranscribeAudio& audio)
        : m_audio(audio)
    {
    }
    bool hasKeptAudio(const QUuid& meeting) override
    {
        const auto record = m_audio.store().load(meeting);
        return record && !m_audio.keptAudioFiles(*record).isEmpty();
    }
    void deleteKeptAudio(const QUuid& meeting) override
    {
        if (const auto record = m_audio.store().load(meeting))
            m_audio.deleteKeptAudio(*record);
    }

private:
    TranscribeAudio& m_audio;
};

} // namespace lumavert
