#include "platform/linux/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <limits>

namespace lumavert {
namespace {

class QtMediaPlayback final : public MediaPlayback
{
public:
    // A single file is one piece without an end of its own; its failures fail the whole item.
    QtMediaPlayback(std::vector<Piece> pieces, bool timeline)
        : m_pieces(std::move(pieces))
        , m_timeline(timeline)
    {
        m_player.setAudioOutput(&m_output);
        m_ticks.setInterval(tickMs);
        connect(&m_ticks, &QTimer::timeout, this, &QtMediaPlayback::tick);
        connect(&m_player, &QMediaPlayer::errorOccurred, this, &QtMediaPlayback::playerFailed);
        connect(
            &m_player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayback::statusChanged);
        enter(0, 0);
    }

    void seek(double seconds) override
    {
        if (!std::isfinite(seconds) || seconds < 0)
            seconds = 0;
        size_t index = 0;
        while (index + 1 < m_pieces.size() && seconds >= m_pieces[index + 1].start)
            ++index;
        enter(index, std::max(0.0, seconds - m_pieces[index].start));
        if (m_playing)
            resume();
    }

    void play(float rate) override
    {
        m_rate = rate;
        m_player.setPlaybackRate(double(rate));
        m_playing = true;
        resume();
        m_ticks.start();
    }

    void pause() override
    {
        if (!m_playing)
            return;
        m_silenceOffset = offset();
        m_playing = false;
        m_ticks.stop();
        m_player.pause();
    }

    void setRate(float rate) override
    {
        if (silent() && m_playing) {
            m_silenceOffset = offset();
            m_clock.restart();
        }
        m_rate = rate;
        m_player.setPlaybackRate(double(rate));
    }

    double position() const override { return m_pieces[m_index].start + offset(); }

private:
    bool silent() const { return !m_source || m_fileOver; }

    // Seconds into the current piece.
    double offset() const
    {
        if (!silent()) {
            const double at = double(m_pending >= 0 ? m_pending : m_player.position()) / 1000.0;
            return std::min(at, m_pieces[m_index].length);
        }
        const double run = m_playing ? double(m_clock.elapsed()) / 1000.0 * double(m_rate) : 0;
        return std::min(m_silenceOffset + run, m_pieces[m_index].length);
    }

    void enter(size_t index, double offset)
    {
        m_index = index;
        m_fileOver = false;
        const std::optional<QString>& path = m_pieces[index].path;
        if (!path) {
            m_player.stop();
            m_source.reset();
            m_silenceOffset = offset;
            m_clock.restart();
            return;
        }
        if (m_source != *path) {
            m_source = *path;
            m_loaded = false;
            m_player.setSource(QUrl::fromLocalFile(*path));
        }
        m_pending = qint64(std::llround(offset * 1000.0));
        if (m_loaded)
            applyPending();
    }

    void resume()
    {
        if (silent()) {
            m_player.pause();
            m_clock.restart();
            return;
        }
        m_player.play();
    }

    void applyPending()
    {
        if (m_pending < 0)
            return;
        m_player.setPosition(m_pending);
        m_pending = -1;
    }

    void statusChanged(QMediaPlayer::MediaStatus status)
    {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            // A file it cannot read still loads and "plays", with no audio in it.
            if (!m_player.hasAudio()) {
                playerFailed();
                break;
            }
            m_loaded = true;
            applyPending();
            break;
        case QMediaPlayer::EndOfMedia:
            fileEnded();
            break;
        case QMediaPlayer::InvalidMedia:
            playerFailed();
            break;
        default:
            break;
        }
    }

    void fileEnded()
    {
        if (!m_timeline) {
            finish();
            return;
        }
        // A file shorter than its piece: the rest of the piece is silence.
        m_silenceOffset = std::min(double(m_player.duration()) / 1000.0, m_pieces[m_index].length);
        m_fileOver = true;
        m_clock.restart();
    }

    void playerFailed()
    {
        if (!m_timeline) {
            m_playing = false;
            m_ticks.stop();
            emit failed();
            return;
        }
        // A broken piece plays as silence; the others still play.
        m_silenceOffset = 0;
        m_fileOver = true;
        m_clock.restart();
    }

    void finish()
    {
        // The player reports its end again as it settles.
        if (!m_playing)
            return;
        m_playing = false;
        m_ticks.stop();
        m_player.pause();
        emit ended();
    }

    void tick()
    {
        if (!m_playing)
            return;
        if (m_timeline && offset() >= m_pieces[m_index].length) {
            if (m_index + 1 >= m_pieces.size()) {
                finish();
                return;
            }
            enter(m_index + 1, 0);
            resume();
        }
        emit ticked(position());
    }

    std::vector<Piece> m_pieces;
    bool m_timeline;
    QMediaPlayer m_player;
    QAudioOutput m_output;
    QTimer m_ticks;
    QElapsedTimer m_clock;
    size_t m_index = 0;
    std::optional<QString> m_source;
    bool m_loaded = false;
    bool m_fileOver = false;
    bool m_playing = false;
    float m_rate = 1.0f;
    qint64 m_pending = -1;
    double m_silenceOffset = 0;
};

} // namespace

QtMediaPlayer::QtMediaPlayer()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

std::unique_ptr<MediaPlayback> QtMediaPlayer::open(const QString& path)
{
    MediaPlayback::Piece whole;
    whole.path = path;
    whole.length = std::numeric_limits<double>::infinity();
    return std::make_unique<QtMediaPlayback>(std::vector { whole }, false);
}

std::unique_ptr<MediaPlayback> QtMediaPlayer::openPieces(std::vector<MediaPlayback::Piece> pieces)
{
    if (pieces.empty())
        return nullptr;
    return std::make_unique<QtMediaPlayback>(std::move(pieces), true);
}

} // namespace lumavert
