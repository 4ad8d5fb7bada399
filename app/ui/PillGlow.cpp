#include "app/ui/PillGlow.h"

#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <cmath>

namespace lumavert {

PillGlow::Layers PillGlow::layers(const QString& pillStyle, bool active, bool dimmed)
{
    Layers l;
    if (!active || pillStyle == QLatin1String("quiet"))
        return l;
    const bool color = pillStyle == QLatin1String("color");
    l.halo = true;
    l.ring = true;
    l.tint = color;
    l.haloOpacity = dimmed ? 0 : (color ? 0.5 : 0.3);
    l.tintOpacity = color && !dimmed ? 0.1 : 0;
    l.ringWidth = color ? 1.6 : 1.4;
    l.ringOpacity = dimmed ? 0 : (color ? 1.0 : 0.9);
    return l;
}

double PillGlow::ringAngle(double t, double speed, bool still)
{
    if (still)
        return 20;
    return std::fmod(t * speed, 360.0);
}

PillGlow::PillGlow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void PillGlow::paint(QPainter* painter)
{
    const Layers l = layers(m_pillStyle, m_active, m_dimmed);
    const double m = margin();
    const QRectF shape = boundingRect().adjusted(m, m, -m, -m);
    if (shape.isEmpty())
        return;
    const QList<QColor> colors = ThemeRuntime::aiColors();
    painter->setRenderHint(QPainter::Antialiasing);

    if (l.halo && l.haloOpacity > 0) {
        QImage halo(size().toSize(), QImage::Format_ARGB32_Premultiplied);
        halo.fill(Qt::transparent);
        {
            QPainter p(&halo);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF beyond = shape.adjusted(-1, -1, 1, 1);
            QPen pen(QBrush(PaintKit::closedConic(beyond.center(), 20, colors)), 5);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(PaintKit::innerStrokeShape(beyond, m_radius < 0 ? -1 : m_radius + 1, 5));
        }
        PaintKit::blur(halo, 9);
        {
            // Only outside the surface: the halo never covers what it surrounds.
            QPainter p(&halo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(PaintKit::roundedShape(shape, m_radius), Qt::black);
        }
        painter->setOpacity(l.haloOpacity);
        painter->drawImage(QPointF(0, 0), halo);
    }
    if (l.tint && l.tintOpacity > 0 && m_tintColor.isValid()) {
        painter->setOpacity(l.tintOpacity);
        painter->fillPath(PaintKit::roundedShape(shape, m_radius), m_tintColor);
    }
    if (l.ring && l.ringOpacity > 0) {
        const double t = std::isnan(m_frameTime) ? PaintKit::referenceSeconds() : m_frameTime;
        const double angle = ringAngle(t, m_speed, m_reduceMotion || m_snapshotMode);
        painter->setOpacity(l.ringOpacity);
        painter->setPen(
            QPen(QBrush(PaintKit::closedConic(shape.center(), angle, colors)), l.ringWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(PaintKit::innerStrokeShape(shape, m_radius, l.ringWidth));
    }
    painter->setOpacity(1);
}

void PillGlow::setRadius(double radius)
{
    m_radius = radius;
    changed();
}

void PillGlow::setActive(bool active)
{
    m_active = active;
    changed();
}

void PillGlow::setSpeed(double speed)
{
    m_speed = speed;
    changed();
}

void PillGlow::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    changed();
}

void PillGlow::setPillStyle(const QString& style)
{
    m_pillStyle = style;
    changed();
}

void PillGlow::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    changed();
}

void PillGlow::setSnapshotMode(bool snapshot)
{
    m_snapshotMode = snapshot;
    changed();
}

void PillGlow::setTintColor(const QColor& color)
{
    m_tintColor = color;
    changed();
}

void PillGlow::setFrameTime(double t)
{
    m_frameTime = t;
    changed();
}

bool PillGlow::moving() const
{
    return layers(m_pillStyle, m_active, m_dimmed).ring && !m_reduceMotion && !m_snapshotMode
        && std::isnan(m_frameTime) && m_speed != 0;
}

void PillGlow::changed()
{
    m_timeline.follow();
    update();
    emit inputsChanged();
}

} // namespace lumavert
