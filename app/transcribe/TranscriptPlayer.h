#pragma once

#include "app/meetings/TranscriptPlayback.h"
#include "platform/MediaPlayer.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class MeetingControlling;
class MeetingStore;
class TranscribeAudio;
class VoicePlaybackStop;

// The index of the transcript unit (sentence or segment) being heard. The owner fills
// `starts`; the index changes only when the unit does, so views are not redrawn every tick.
class TranscriptCursor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its transcript player")
    // -1 when there are no starts.
    Q_PROPERTY(int index READ indexValue NOTIFY indexChanged)
public:
    using QObject::QObject;

    std::optional<int> index() const { return m_index; }
    int indexValue() const { return m_index.value_or(-1); }
    const std::vector<double>& starts() const { return m_starts; }
    // Non-decreasing seconds, in transcript order; does not move the index by itself.
    void setStarts(std::vector<double> starts) { m_starts = std::move(starts); }
    Q_INVOKABLE void update(double time);

    // The highest unit begun by `time`; the first before any begins; none without starts.
    static std::optional<int> indexAt(const std::vector<double>& starts, double time);

signals:
    void indexChanged();

private:
    std::optional<int> m_index;
    std::vector<double> m_starts;
};

// Plays the audio of one stored item (a Transcribe item or a meeting recording) and publishes
// where it stands, so that transcript views follow and seek. Main thread. Refuses to play while
// a meeting records, stops voice-message playback before it plays, and pauses on the
// "transcriptPlayerShouldStop" notification.
class TranscriptPlayer final : public TranscriptPlayback
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a player holder")
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(float rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(TranscriptCursor* cursor READ cursor CONSTANT)
public:
    static constexpr const char* shouldStopNotification
        = "ai.lumavert.mac.transcriptPlayerShouldStop";
    // Within this of the end, toggling starts again from the beginning.
    static constexpr double restartWithin = 0.2;
    // A start at or past the end lands this far before it.
    static constexpr double endMargin = 0.05;

    struct Services
    {
        // The item's record, its kept copy and its own file.
        std::shared_ptr<TranscribeAudio> audio;
        // Its phase forbids playing while a meeting records; none: never recording.
        QPointer<MeetingControlling> meetings;
        // None: no voice message can be playing.
        VoicePlaybackStop* voice = nullptr;
        std::shared_ptr<MediaPlayer> media;
    };

    TranscriptPlayer(const QUuid& id, Services services, QObject* parent = nullptr);
    ~TranscriptPlayer() override;

    double time() const { return m_time; }
    double duration() const { return m_duration; }
    bool playing() const override { return m_playing; }
    float rate() const { return m_rate; }
    bool available() const override { return m_available; }
    TranscriptCursor* cursor() const { return m_cursor; }
    const QUuid& id() const { return m_id; }

    // Finds the item's audio again: its file, else the timeline of its pieces.
    Q_INVOKABLE void load();
    void reload() override { load(); }
    int line() const override { return m_cursor->indexValue(); }
    void setLineStarts(std::vector<double> starts) override;
    // Pauses and drops the time and end handling until the next play.
    Q_INVOKABLE void stop();
    // From `from`, or from the current time; clamped into the item.
    void play(std::optional<double> from = std::nullopt);
    Q_INVOKABLE void play(double seconds) override { play(std::optional<double>(seconds)); }
    Q_INVOKABLE void pause() override;
    // Plays on from there while playing; otherwise only moves `time`.
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void setRate(float rate);

    // The timeline of a recording captured in pieces: each piece at its cut, a missing or
    // empty piece file silence of its length; none without cuts or without any piece.
    static std::optional<std::vector<MediaPlayback::Piece>> pieceComposition(
        const MeetingStore& store, const QUuid& id);

signals:
    void timeChanged();
    void durationChanged();
    void rateChanged();

private:
    void setTime(double time);
    void setPlaying(bool playing);
    void setAvailable(bool available);
    void setDuration(double duration);
    void observe();
    void tick(double seconds);
    void reachedEnd();
    void failed();
    bool recording() const;

    QUuid m_id;
    Services m_services;
    TranscriptCursor* m_cursor;
    double m_time = 0;
    double m_duration = 0;
    bool m_playing = false;
    float m_rate = 1.0f;
    bool m_available = false;
    std::unique_ptr<MediaPlayback> m_player;
    QMetaObject::Connection m_observer;
    QMetaObject::Connection m_endObserver;
    quint64 m_stopObserver = 0;
};

// The reference through which a page owns its transcript player: the player lives exactly as
// long as the holder.
class PlayerHolder final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page")
    Q_PROPERTY(TranscriptPlayer* player READ player CONSTANT)
public:
    PlayerHolder(const QUuid& id, TranscriptPlayer::Services services, QObject* parent = nullptr)
        : QObject(parent)
        , m_player(new TranscriptPlayer(id, std::move(services), this))
    {
    }

    TranscriptPlayer* player() const { return m_player; }

private:
    TranscriptPlayer* m_player;
};

} // namespace lumavert
