#include "app/transcribe/TranscriptPlayer.h"

#include "app/news/MeetingControlling.h"
#include "app/transcribe/TranscribeAudio.h"
#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/MeetingStore.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

constexpr double samplesPerSecond = 16000.0;

} // namespace

std::optional<int> TranscriptCursor::indexAt(const std::vector<double>& starts, double time)
{
    if (starts.empty())
        return std::nullopt;
    for (auto i = qsizetype(starts.size()) - 1; i >= 0; --i) {
        // A time that is not a number begins nothing.
        if (time >= starts[size_t(i)])
            return int(i);
    }
    return 0;
}

void TranscriptCursor::update(double time)
{
    const std::optional<int> next = indexAt(m_starts, time);
    if (next == m_index)
        return;
    m_index = next;
    emit indexChanged();
}

TranscriptPlayer::TranscriptPlayer(const QUuid& id, Services services, QObject* parent)
    : TranscriptPlayback(parent)
    , m_id(id)
    , m_services(std::move(services))
    , m_cursor(new TranscriptCursor(this))
{
    connect(m_cursor, &TranscriptCursor::indexChanged, this, &TranscriptPlayback::lineChanged);
    load();
    QPointer<TranscriptPlayer> self(this);
    m_stopObserver = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(shouldStopNotification),
        [self](const QVariant&) {
            // Posted from any thread; the pause happens on ours.
            if (!self)
                return;
            runOn(self.data(), [self] {
                if (self)
                    self->pause();
            });
        },
        this);
}

TranscriptPlayer::~TranscriptPlayer()
{
    NotificationCenter::defaultCenter().remove(m_stopObserver);
}

void TranscriptPlayer::load()
{
    stop();
    m_player.reset();
    const std::optional<Meeting> meeting
        = m_services.audio ? m_services.audio->store().load(m_id) : std::nullopt;
    if (!meeting) {
        setAvailable(false);
        return;
    }
    setDuration(meeting->duration);
    const std::shared_ptr<MediaPlayer> media
        = m_services.media ? m_services.media : MediaPlayer::current();
    std::unique_ptr<MediaPlayback> player;
    if (const auto file = m_services.audio->playableAudioURL(*meeting, false)) {
        player = media->open(*file);
    } else if (auto pieces = pieceComposition(m_services.audio->store(), m_id)) {
        player = media->openPieces(std::move(*pieces));
    }
    if (!player) {
        setAvailable(false);
        return;
    }
    m_player = std::move(player);
    // Any failure of the backend, at once or later, means there is no audio to play.
    connect(m_player.get(), &MediaPlayback::failed, this, &TranscriptPlayer::failed);
    setAvailable(true);
    observe();
}

void TranscriptPlayer::observe()
{
    disconnect(m_observer);
    disconnect(m_endObserver);
    m_observer = connect(m_player.get(), &MediaPlayback::ticked, this, &TranscriptPlayer::tick);
    m_endObserver
        = connect(m_player.get(), &MediaPlayback::ended, this, &TranscriptPlayer::reachedEnd);
}

void TranscriptPlayer::setLineStarts(std::vector<double> starts)
{
    m_cursor->setStarts(std::move(starts));
    if (m_playing)
        m_cursor->update(m_time);
}

void TranscriptPlayer::stop()
{
    if (m_player)
        m_player->pause();
    setPlaying(false);
    disconnect(m_observer);
    m_observer = {};
    disconnect(m_endObserver);
    m_endObserver = {};
}

void TranscriptPlayer::play(std::optional<double> from)
{
    if (!m_available || !m_player)
        return;
    if (recording())
        return;
    if (m_services.voice)
        m_services.voice->stopPlayback();
    double start = from.value_or(m_time);
    if (std::isnan(start))
        start = 0;
    start = std::max(0.0, std::min(start, std::max(0.0, m_duration - endMargin)));
    // Stopped earlier: the ticks and the end come back, or `playing` would never fall again.
    if (!m_observer || !m_endObserver)
        observe();
    setTime(start);
    m_cursor->update(start);
    m_player->seek(start);
    m_player->play(m_rate);
    setPlaying(true);
}

void TranscriptPlayer::pause()
{
    if (m_player)
        m_player->pause();
    setPlaying(false);
}

void TranscriptPlayer::seek(double seconds)
{
    if (m_playing) {
        play(seconds);
        return;
    }
    if (std::isnan(seconds))
        seconds = 0;
    setTime(std::max(0.0, std::min(seconds, m_duration)));
}

void TranscriptPlayer::toggle()
{
    if (m_playing) {
        pause();
        return;
    }
    play(m_time >= m_duration - restartWithin ? 0.0 : m_time);
}

void TranscriptPlayer::setRate(float rate)
{
    if (m_rate != rate) {
        m_rate = rate;
        emit rateChanged();
    }
    if (m_playing && m_player)
        m_player->setRate(rate);
}

std::optional<std::vector<MediaPlayback::Piece>> TranscriptPlayer::pieceComposition(
    const MeetingStore& store, const QUuid& id)
{
    const std::vector<qint64> ends = store.loadCuts(id);
    if (ends.empty())
        return std::nullopt;
    std::vector<MediaPlayback::Piece> pieces;
    bool found = false;
    for (size_t i = 0; i < ends.size(); ++i) {
        const qint64 start = i == 0 ? 0 : ends[i - 1];
        const qint64 end = std::max(start, ends[i]);
        MediaPlayback::Piece piece;
        piece.start = double(start) / samplesPerSecond;
        piece.length = double(end - start) / samplesPerSecond;
        const QString path = store.pieceAudioURL(id, qint64(i));
        // Our own encoder's files: not probed one by one (a decoder run each), the player
        // plays one it cannot read as silence.
        const QFileInfo file(path);
        if (file.isFile() && file.size() > 0) {
            piece.path = path;
            found = true;
        }
        pieces.push_back(std::move(piece));
    }
    if (!found)
        return std::nullopt;
    return pieces;
}

void TranscriptPlayer::tick(double seconds)
{
    if (!m_playing)
        return;
    if (std::isnan(seconds))
        seconds = 0;
    setTime(std::min(std::max(seconds, 0.0), m_duration));
    m_cursor->update(m_time);
}

void TranscriptPlayer::reachedEnd()
{
    setPlaying(false);
    setTime(m_duration);
}

void TranscriptPlayer::failed()
{
    stop();
    setAvailable(false);
}

bool TranscriptPlayer::recording() const
{
    return m_services.meetings && m_services.meetings->phase().isRecording();
}

void TranscriptPlayer::setTime(double time)
{
    if (m_time == time)
        return;
    m_time = time;
    emit timeChanged();
}

void TranscriptPlayer::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void TranscriptPlayer::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    emit availableChanged();
}

void TranscriptPlayer::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    emit durationChanged();
}

} // namespace lumavert
