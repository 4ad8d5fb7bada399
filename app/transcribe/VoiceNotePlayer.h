#pragma once

#include <QObject>
#include <QStringList>

namespace lumavert {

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

signals:
    // The last file played to its end.
    void ended();
};

} // namespace lumavert
