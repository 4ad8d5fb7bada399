#include "app/ui/ProgressRing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumavert {

ProgressRing::ProgressRing(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(side);
    setImplicitHeight(side);
}

void ProgressRing::paint(QPainter* painter)
{
    const double diameter = std::min(width(), height()) - lineWidth;
    if (diameter <= 0)
        return;
    const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    painter->setRenderHint(QPainter::Antialiasing);
    QColor track = m_color;
    track.setAlphaF(float(m_color.alphaF() * trackOpacity));
    painter->setPen(QPen(track, lineWidth));
    painter->drawEllipse(circle);

    const double fraction = std::clamp(std::isfinite(m_progress) ? m_progress : 0.0, 0.0, 1.0);
    if (fraction <= 0)
        return;
    QPen arc(m_color, lineWidth, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(arc);
    // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
    painter->drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}

void ProgressRing::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
    emit inputsChanged();
}

void ProgressRing::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit inputsChanged();
}

} // namespace lumavert
