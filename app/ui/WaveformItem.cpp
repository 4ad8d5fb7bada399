#include "app/ui/WaveformItem.h"

namespace lumavert {

WaveformItem::WaveformItem(std::chrono::milliseconds frame, QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_timeline(*this, frame, [this] { return moving(); })
{
    setAntialiasing(true);
}

void WaveformItem::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    changed();
}

void WaveformItem::setDark(bool dark)
{
    m_dark = dark;
    changed();
}

void WaveformItem::setFrameTime(double t)
{
    m_frameTime = t;
    changed();
}

void WaveformItem::changed()
{
    m_timeline.follow();
    emit inputsChanged();
    update();
}

bool WaveformItem::moving() const
{
    return !m_reduceMotion && !still();
}

QVariantList ProgressWaveformItem::bins() const
{
    return RecordingWaveform::levelsList(m_bins);
}

void ProgressWaveformItem::setBins(const QVariantList& bins)
{
    m_bins = RecordingWaveform::levelsFrom(bins);
    changed();
}

QString ProgressWaveformItem::phase() const
{
    return RecordingWaveform::phaseName(m_phase);
}

void ProgressWaveformItem::setPhase(const QString& phase)
{
    m_phase = RecordingWaveform::phaseNamed(phase).value_or(m_phase);
    changed();
}

void ProgressWaveformItem::setTotal(int total)
{
    m_progress.total = total;
    changed();
}

void ProgressWaveformItem::setDone(int done)
{
    m_progress.done = done;
    changed();
}

QVariantList ProgressWaveformItem::active() const
{
    return RecordingWaveform::datesList(m_progress.active);
}

void ProgressWaveformItem::setActive(const QVariantList& starts)
{
    m_progress.active = RecordingWaveform::datesFrom(starts);
    changed();
}

void ProgressWaveformItem::setTypical(double seconds)
{
    m_progress.typical = seconds;
    changed();
}

} // namespace lumavert
