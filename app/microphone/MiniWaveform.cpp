#include "app/microphone/MiniWaveform.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumavert {
namespace {

using Phase = RecordingWaveform::Phase;

} // namespace

MiniWaveform::MiniWaveform(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    changed();
}

void MiniWaveform::paint(QPainter* painter)
{
    const double t = std::isnan(m_frameTime) ? PaintKit::referenceSeconds() : m_frameTime;
    const QDateTime now = std::isnan(m_frameTime) ? QDateTime::currentDateTimeUtc()
                                                  : RecordingWaveform::frameDate(t);
    const double w = width();
    const double h = height();
    const double fill = m_motion.step(MiniMotion::targetFill(m_phase, m_progress, now), now);
    const int n = MiniMotion::barCount(w);
    const std::vector<double> levels = MiniMotion::levels(m_bins, n);

    const std::vector<Color> stops = ThemeRuntime::aiStops();
    QColor unlit
        = DesignTokens::color(DesignTokens::Token::ink, m_dark, ThemeRuntime::current().spec);
    unlit.setAlphaF(DesignTokens::isNeutral(stops) ? 0.09f : (m_dark ? 0.2f : 0.16f));
    const bool sheen = m_phase == Phase::writing && !m_reduceMotion;
    const double s = sheen ? std::fmod(t, 1.6) / 1.6 * 1.4 - 0.2 : 0;

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const double x = (i + 0.5) / n;
        const double a
            = m_bins.empty() && !m_reduceMotion ? std::sin(-9 * x + 2.4 * t) * 0.25 + 0.75 : 1.0;
        const double g = sheen ? std::exp(-(x - s) * (x - s) / 0.004) : 0;
        const double b = std::max(2.0, a * levels[std::size_t(i)] * h);
        const QRectF bar(3.5 * i, (h - b) / 2, 2, b);
        if (fill >= x) {
            painter->setBrush(DesignTokens::gradientColor(stops, x, 1));
            painter->drawRoundedRect(bar, 1, 1);
            if (g > 0.01) {
                painter->setBrush(QColor::fromRgbF(1, 1, 1, float(g * 0.5)));
                painter->drawRoundedRect(bar, 1, 1);
            }
        } else {
            painter->setBrush(unlit);
            painter->drawRoundedRect(bar, 1, 1);
        }
    }
}

QVariantList MiniWaveform::bins() const
{
    return RecordingWaveform::levelsList(m_bins);
}

void MiniWaveform::setBins(const QVariantList& bins)
{
    m_bins = RecordingWaveform::levelsFrom(bins);
    changed();
}

QString MiniWaveform::phase() const
{
    return RecordingWaveform::phaseName(m_phase);
}

void MiniWaveform::setPhase(const QString& phase)
{
    m_phase = RecordingWaveform::phaseNamed(phase).value_or(m_phase);
    changed();
}

void MiniWaveform::setTotal(int total)
{
    m_progress.total = total;
    changed();
}

void MiniWaveform::setDone(int done)
{
    m_progress.done = done;
    changed();
}

QVariantList MiniWaveform::active() const
{
    return RecordingWaveform::datesList(m_progress.active);
}

void MiniWaveform::setActive(const QVariantList& starts)
{
    m_progress.active = RecordingWaveform::datesFrom(starts);
    changed();
}

void MiniWaveform::setTypical(double seconds)
{
    m_progress.typical = seconds;
    changed();
}

void MiniWaveform::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    changed();
}

void MiniWaveform::setDark(bool dark)
{
    m_dark = dark;
    changed();
}

void MiniWaveform::setFrameTime(double t)
{
    m_frameTime = t;
    changed();
}

void MiniWaveform::changed()
{
    m_timeline.follow();
    emit inputsChanged();
    update();
}

} // namespace lumavert
