#include "app/transcribe/VoiceNotePlayer.h"

#include "platform/MediaPlayer.h"

namespace lumavert {

namespace {

// Opens the files one after another; a file that cannot play is skipped.
class MediaVoiceNotePlayer final : public VoiceNotePlayer
{
public:
    explicit MediaVoiceNotePlayer(std::shared_ptr<MediaPlayer> media)
        : m_media(std::move(media))
    {
    }

    bool play(const QStringList& files) override
    {
        stop();
        m_files = files;
        m_next = 0;
        return playNext();
    }

    void stop() override
    {
        if (m_playback) {
            m_playback->disconnect(this);
            m_playback->pause();
            m_playback.reset();
        }
        m_files.clear();
    }

private:
    bool playNext()
    {
        while (m_next < m_files.size()) {
            std::unique_ptr<MediaPlayback> playback = m_media->open(m_files.at(m_next++));
            if (!playback)
                continue;
            m_playback = std::move(playback);
            connect(m_playback.get(), &MediaPlayback::ended, this, &MediaVoiceNotePlayer::advance);
            connect(m_playback.get(), &MediaPlayback::failed, this, &MediaVoiceNotePlayer::advance);
            m_playback->play(1.0F);
            return true;
        }
        return false;
    }

    void advance()
    {
        // Dropped later: this runs inside the playback's own signal.
        if (m_playback) {
            m_playback->disconnect(this);
            m_playback.release()->deleteLater();
        }
        if (!playNext()) {
            m_files.clear();
            emit ended();
        }
    }

    std::shared_ptr<MediaPlayer> m_media;
    std::unique_ptr<MediaPlayback> m_playback;
    QStringList m_files;
    qsizetype m_next = 0;
};

} // namespace

std::unique_ptr<VoiceNotePlayer> VoiceNotePlayer::overMedia(std::shared_ptr<MediaPlayer> media)
{
    return std::make_unique<MediaVoiceNotePlayer>(std::move(media));
}

} // namespace lumavert
