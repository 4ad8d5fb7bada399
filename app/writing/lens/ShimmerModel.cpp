#include "app/writing/lens/ShimmerModel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace lumavert {

ShimmerModel::ShimmerModel(QObject* parent)
    : QObject(parent)
    , m_startedMs(double(QDateTime::currentMSecsSinceEpoch()))
{
}

QString ShimmerModel::phaseName() const
{
    switch (m_phase) {
    case Phase::idle:
        return QStringLiteral("idle");
    case Phase::working:
        return QStringLiteral("working");
    case Phase::landed:
        return QStringLiteral("landed");
    case Phase::written:
        return QStringLiteral("written");
    }
    return {};
}

QVariantList ShimmerModel::lineList() const
{
    QVariantList list;
    for (const QRectF& line : m_lines)
        list.append(line);
    return list;
}

void ShimmerModel::setLines(QList<QRectF> lines)
{
    m_lines = std::move(lines);
    emit changed();
}

void ShimmerModel::setPhase(Phase phase)
{
    m_phase = phase;
    emit changed();
}

void ShimmerModel::setStarted(double ms)
{
    m_startedMs = ms;
    emit changed();
}

double ShimmerModel::progress(double t, int index, bool reduceMotion)
{
    if (reduceMotion)
        return 1;
    const double s = std::clamp((t - 0.224 * index) / 0.28, 0.0, 1.0);
    return 1 - std::pow(1 - s, 3);
}

double ShimmerModel::cornerRadius(double height)
{
    return std::min(height / 3, 4.0);
}

double ShimmerModel::bandWidth(double width)
{
    return std::clamp(0.35 * width, 48.0, 120.0);
}

double ShimmerModel::bandOffset(double t, int index, double width, Phase phase)
{
    const bool landed = phase == Phase::landed;
    const double period = landed ? 0.5 : 1.15;
    const double sweep = landed ? 0.5 : 0.9;
    const double tau = t + 0.08 * index;
    const double p = std::min(std::fmod(std::max(tau, 0.0), period) / sweep, 1.0);
    const double band = bandWidth(width);
    return (width + band) * p - band;
}

double ShimmerModel::peakOpacity(Phase phase)
{
    return phase == Phase::landed ? 0.45 : 0.3;
}

double ShimmerModel::tintOpacity(Phase phase)
{
    switch (phase) {
    case Phase::landed:
    case Phase::written:
        return 0.2;
    case Phase::idle:
    case Phase::working:
        return 0.09;
    }
    return 0.09;
}

} // namespace lumavert
