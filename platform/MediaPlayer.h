#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// One loaded item of a media player: a file, or a timeline of piece files one after another.
// Main thread. While it plays it reports its position every tenth of a second, and once when
// it reaches its end; a file it cannot play is reported as a failure, never as playing.
class MediaPlayback : public QObject
{
    Q_OBJECT
public:
    // One stretch of a timeline. Without a file (or when the file cannot be played) the stretch
    // is silence of its length, so the later pieces keep their times.
    struct Piece
    {
        std::optional<QString> path;
        double start = 0;
        double length = 0;
        bool operator==(const Piece&) const = default;
    };

    static constexpr int tickMs = 100;

    using QObject::QObject;

    // Exactly to `seconds`, no tolerance either way.
    virtual void seek(double seconds) = 0;
    virtual void play(float rate) = 0;
    virtual void pause() = 0;
    // Takes effect at once while playing.
    virtual void setRate(float rate) = 0;
    virtual double position() const = 0;

signals:
    void ticked(double seconds);
    void ended();
    void failed();
};

// Opens media files for playing on the default output.
class MediaPlayer
{
public:
    virtual ~MediaPlayer() = default;

    virtual std::unique_ptr<MediaPlayback> open(const QString& path) = 0;
    // Nothing for an empty timeline.
    virtual std::unique_ptr<MediaPlayback> openPieces(std::vector<MediaPlayback::Piece> pieces) = 0;

    // The process's player; until one is installed, one that opens nothing.
    static std::shared_ptr<MediaPlayer> current();
    static void install(std::shared_ptr<MediaPlayer> player);
};

} // namespace lumavert
