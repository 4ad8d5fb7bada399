#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace lumavert {

class MediaPlayer;

// Plays the audio files of one voice message one after another. Main thread.
class VoiceNotePlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Stops what plays and plays `files` in order; false when nothing could start.
    virtual bool play(const QStringList& files) = 0;
    // Harmless when nothing plays; `ended` is not sent for a stop.
    virtual void stop() = 0;

    // Over the process's media player.
    static std::unique_ptr<VoiceNotePlayer> overMedia(std::shared_ptr<MediaPlayer> media);

signals:
    // The last file played to its end.
    void ended();
};

} // namespace lumavert
