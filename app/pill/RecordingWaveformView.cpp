#include "app/pill/RecordingWaveformView.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <random>

namespace lumavert {
namespace {

using Phase = RecordingWaveform::Phase;

QColor mixed(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
        mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

} // namespace

RecordingWaveformView::RecordingWaveformView(QQuickItem* parent)
    : ProgressWaveformItem(std::chrono::milliseconds(1000 / 30), parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    changed();
}

void RecordingWaveformView::paint(QPainter* painter)
{
    const bool frozen = still();
    const QDateTime now
        = frozen ? RecordingWaveform::frameDate(frameTime()) : QDateTime::currentDateTimeUtc();
    const RecordingWaveform::Layout layout = RecordingWaveform::layout(width(), height());
    m_motion.setSpan(layout.span, layout.offset);
    m_motion.advance(now, stage(), progress(), hasTime());
    const std::vector<float>& levels = m_motion.levels(binLevels(), layout.count);
    std::optional<double> playhead;
    if (hasTime())
        playhead = m_motion.playheadFraction(m_time, m_duration, m_playing, now);
    const std::vector<RecordingWaveform::Bar> bars = RecordingWaveform::bars(
        layout, levels, m_motion.frameInputs(now, reduceMotion(), playhead, binLevels().empty()));

    const std::vector<Color> stops = ThemeRuntime::aiStops();
    const PaletteSpec spec = ThemeRuntime::current().spec;
    QColor unlit = DesignTokens::color(DesignTokens::Token::ink, dark(), spec);
    unlit.setAlphaF(DesignTokens::isNeutral(stops) ? 0.12f : (dark() ? 0.2f : 0.16f));

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (const auto halo = m_motion.halo(layout, reduceMotion())) {
        QRadialGradient glow(QPointF(halo->cx, halo->cy), halo->radius);
        glow.setColorAt(0, DesignTokens::gradientColor(stops, m_motion.fill(), halo->strength));
        glow.setColorAt(1, Qt::transparent);
        painter->setBrush(glow);
        painter->drawEllipse(QPointF(halo->cx, halo->cy), halo->radius, halo->radius);
    }
    for (const RecordingWaveform::Bar& bar : bars) {
        const QColor lit = DesignTokens::gradientColor(stops, bar.f, 1);
        QColor fill = mixed(unlit, lit, bar.lit);
        if (bar.tint > 0)
            fill = mixed(fill, lit, bar.tint);
        fill.setAlphaF(float(fill.alphaF() * bar.alpha));
        const QRectF rect(
            bar.x, layout.baseline - bar.height, RecordingWaveform::barWidth, bar.height);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect, 1.5, 1.5);
        if (bar.bright > 0.01) {
            painter->setBrush(QColor::fromRgbF(1, 1, 1, float(bar.bright * 0.5 * bar.alpha)));
            painter->drawRoundedRect(rect, 1.5, 1.5);
        }
    }
    if (!reduceMotion()) {
        for (const WaveformMotion::Spark& spark : m_motion.sparks()) {
            const double left = std::clamp(1 - spark.life / spark.span, 0.0, 1.0);
            painter->setBrush(DesignTokens::gradientColor(stops, spark.f, left * 0.9));
            painter->drawEllipse(QPointF(spark.x, spark.y), spark.r, spark.r);
        }
    }
    if (playhead) {
        QColor mark = DesignTokens::color(DesignTokens::Token::ink, dark(), spec);
        mark.setAlphaF(0.7f);
        const double x = layout.offset + layout.span * *playhead;
        painter->setBrush(mark);
        painter->drawRoundedRect(QRectF(x - 1, 2, 2, height() - 4), 1, 1);
    }
    if (!frozen && !reduceMotion()) {
        static std::minstd_rand generator(7);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        m_motion.spawnSpark(layout, reduceMotion(), [&] { return uniform(generator); });
    }
}

std::optional<double> RecordingWaveformView::seekTime(double x) const
{
    const RecordingWaveform::Layout layout = RecordingWaveform::layout(width(), height());
    const auto fraction = RecordingWaveform::seekFraction(
        x, stage(), m_seekable, m_duration, layout.span, layout.offset);
    if (!fraction)
        return std::nullopt;
    return *fraction * m_duration;
}

void RecordingWaveformView::clickAt(double x)
{
    if (const auto seconds = seekTime(x))
        emit seek(*seconds);
}

void RecordingWaveformView::mousePressEvent(QMouseEvent* event)
{
    if (!seekTime(event->position().x())) {
        event->ignore();
        return;
    }
    clickAt(event->position().x());
    event->accept();
}

void RecordingWaveformView::setTime(double seconds)
{
    m_time = seconds;
    changed();
}

void RecordingWaveformView::setDuration(double seconds)
{
    m_duration = std::isfinite(seconds) ? seconds : 0;
    changed();
}

void RecordingWaveformView::setPlaying(bool playing)
{
    m_playing = playing;
    changed();
}

void RecordingWaveformView::setSeekable(bool seekable)
{
    m_seekable = seekable;
    changed();
}

QString RecordingWaveformView::accessibleName() const
{
    return RecordingWaveform::accessibilityLabel(stage());
}

QString RecordingWaveformView::accessibleValue() const
{
    const std::optional<double> time = hasTime() ? std::optional(m_time) : std::nullopt;
    return RecordingWaveform::accessibilityValueText(stage(), progress(), time, m_duration);
}

bool RecordingWaveformView::moving() const
{
    if (still())
        return false;
    if (stage() != Phase::finished)
        return !reduceMotion();
    return m_playing || m_motion.needsFrames();
}

} // namespace lumavert
