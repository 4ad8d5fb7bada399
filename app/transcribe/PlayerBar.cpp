#include "app/transcribe/PlayerBar.h"

#include "app/transcribe/TranscriptPlayer.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

PlayerBar::PlayerBar(QObject* parent)
    : QObject(parent)
{
}

void PlayerBar::setPlayer(TranscriptPlayer* player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    m_scrubbing.reset();
    if (player) {
        for (const auto signal : { &TranscriptPlayer::timeChanged,
                 &TranscriptPlayer::durationChanged, &TranscriptPlayer::rateChanged })
            connect(player, signal, this, &PlayerBar::changed);
        connect(player, &TranscriptPlayback::playingChanged, this, &PlayerBar::changed);
        connect(player, &TranscriptPlayback::availableChanged, this, &PlayerBar::changed);
    }
    emit playerChanged();
    emit changed();
}

void PlayerBar::setRemoved(bool removed)
{
    if (m_removed == removed)
        return;
    m_removed = removed;
    emit removedChanged();
}

bool PlayerBar::available() const
{
    return m_player && m_player->available();
}

bool PlayerBar::playing() const
{
    return m_player && m_player->playing();
}

QString PlayerBar::missingText() const
{
    return m_removed
        ? QStringLiteral("The audio was deleted. The text is kept.")
        : QStringLiteral("The audio isn't on this computer any more. The text is kept.");
}

QString PlayerBar::playPauseIcon() const
{
    return playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString PlayerBar::playPauseLabel() const
{
    return playing() ? QStringLiteral("Pause") : QStringLiteral("Play");
}

double PlayerBar::shownTime() const
{
    if (m_scrubbing)
        return *m_scrubbing;
    return m_player ? m_player->time() : 0;
}

double PlayerBar::total() const
{
    return std::max(m_player ? m_player->duration() : 0.0, 0.1);
}

QString PlayerBar::timeLabel() const
{
    return timeText(shownTime());
}

QString PlayerBar::durationLabel() const
{
    return timeText(m_player ? m_player->duration() : 0);
}

QString PlayerBar::speedText() const
{
    return speedLabel(m_player ? m_player->rate() : 1.0f);
}

QStringList PlayerBar::speedTitles() const
{
    QStringList titles;
    for (const float speed : speeds)
        titles.append(speedLabel(speed));
    return titles;
}

void PlayerBar::toggle()
{
    if (m_player)
        m_player->toggle();
}

void PlayerBar::scrubTo(double x, double width)
{
    m_scrubbing = seekValue(x, width, total());
    emit changed();
}

void PlayerBar::scrubEnd(double x, double width)
{
    done(seekValue(x, width, total()));
}

void PlayerBar::adjust(bool increment)
{
    const double step = total() / adjustSteps;
    const double value = shownTime() + (increment ? step : -step);
    done(std::clamp(value, 0.0, total()));
}

void PlayerBar::chooseSpeed(int index)
{
    if (m_player && index >= 0 && index < int(speeds.size()))
        m_player->setRate(speeds[size_t(index)]);
}

double PlayerBar::fraction() const
{
    const double f = shownTime() / total();
    if (!(f > 0))
        return 0;
    return std::min(f, 1.0);
}

double PlayerBar::knobOffset(double width) const
{
    return knobX(fraction(), width);
}

void PlayerBar::done(double seconds)
{
    if (m_player)
        m_player->seek(seconds);
    m_scrubbing.reset();
    emit changed();
}

QString PlayerBar::timeText(double seconds)
{
    // Only finite times are given; an infinite one reads as the longest whole number.
    const double clamped = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    const auto s = qint64(std::min(std::floor(clamped), 1e15));
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString PlayerBar::speedLabel(float speed)
{
    const QString number
        = speed == 1.0f ? QStringLiteral("1") : QString::asprintf("%g", double(speed));
    return number + QChar(0x00D7);
}

double PlayerBar::seekValue(double x, double width, double total)
{
    if (!(width > 0))
        return 0;
    return std::clamp(x / width, 0.0, 1.0) * total;
}

double PlayerBar::knobX(double fraction, double width)
{
    const double filled = fraction * width;
    return std::min(std::max(filled - knobSize / 2, 0.0), width - knobSize);
}

} // namespace lumavert
