#pragma once

#include <QObject>
#include <QUuid>

#include <memory>
#include <vector>

namespace lumavert {

// What the meeting page needs of a player of a meeting's audio, as the speaker names card uses
// it. The transcript player implements it a layer above.
class TranscriptPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // The line being heard, a position in the starts last given; -1: none.
    Q_PROPERTY(int line READ line NOTIFY lineChanged)
public:
    using QObject::QObject;

    // The meeting's audio is on this computer.
    virtual bool available() const = 0;
    virtual bool playing() const = 0;
    // Plays from `seconds` into the meeting; refused while a meeting records.
    virtual void play(double seconds) = 0;
    virtual void pause() = 0;
    // Reads the record's audio again (after its kept copies were deleted, say).
    virtual void reload() { }
    virtual int line() const { return -1; }
    // Non-decreasing seconds, one per line the page follows; playing moves `line` along them.
    virtual void setLineStarts(std::vector<double>) { }

signals:
    void availableChanged();
    void playingChanged();
    void lineChanged();
};

// Until the meeting page brings its player: no audio to play.
class NoTranscriptPlayback final : public TranscriptPlayback
{
public:
    using TranscriptPlayback::TranscriptPlayback;
    bool available() const override { return false; }
    bool playing() const override { return false; }
    void play(double) override { }
    void pause() override { }
};

// The application's own copies of a record's audio (not the user's file).
class MeetingKeptAudio
{
public:
    virtual ~MeetingKeptAudio() = default;
    virtual bool hasKeptAudio(const QUuid& meeting) = 0;
    // Only a ready import's copies go; the record then says its audio was removed.
    virtual void deleteKeptAudio(const QUuid& meeting) = 0;
};

// Makes the player of one meeting's audio for the page that shows it.
class TranscriptPlaybackMaker
{
public:
    virtual ~TranscriptPlaybackMaker() = default;
    virtual std::unique_ptr<TranscriptPlayback> make(const QUuid& meeting) = 0;
};

} // namespace lumavert
