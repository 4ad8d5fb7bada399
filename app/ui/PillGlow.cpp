#include "app/ui/PillGlow.h"

#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <algorithm>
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

PillGlow::Layers PillGlow::panelLayers(bool dark, bool capsule)
{
    Layers l;
    l.ring = true;
    l.ringWidth = 1.2;
    l.ringOpacity = dark ? 0.75 : 0.85;
    l.glow = !capsule;
    l.glowWidth = l.glow ? 4.2 : 0;
    l.glowOpacity = l.glow ? (dark ? 0.45 : 0.60) : 0;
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

PillGlow::Layers PillGlow::current() const
{
    if (m_form != QLatin1String("panel"))
        return layers(m_pillStyle, m_active, m_dimmed);
    const double m = margin();
    const double shortSide = std::min(width(), height()) - 2 * m;
    return panelLayers(m_dark, m_radius < 0 || m_radius >= shortSide / 2);
}

const QImage& PillGlow::glowMask(const QRectF& shape, double width)
{
    if (m_glowMask.size() == size().toSize() && m_glowShape == shape && m_glowRadius == m_radius
        && m_glowWidth == width)
        return m_glowMask;
    m_glowShape = shape;
    m_glowRadius = m_radius;
    m_glowWidth = width;
    m_glowMask = QImage(size().toSize(), QImage::Format_ARGB32_Premultiplied);
    m_glowMask.fill(Qt::transparent);
    {
        QPainter p(&m_glowMask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(PaintKit::innerStrokeShape(shape, m_radius, width));
    }
    PaintKit::blur(m_glowMask, 3.5);
    {
        // Only inside: the glow lights the panel's edge, not what lies around it.
        QPainter p(&m_glowMask);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), size()));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside.subtracted(PaintKit::roundedShape(shape, m_radius)), Qt::black);
    }
    return m_glowMask;
}

void PillGlow::paint(QPainter* painter)
{
    const Layers l = current();
    const double m = margin();
    const QRectF shape = boundingRect().adjusted(m, m, -m, -m);
    if (shape.isEmpty())
        return;
    const QList<QColor> colors = ThemeRuntime::aiColors();
    painter->setRenderHint(QPainter::Antialiasing);
    const double t = std::isnan(m_frameTime) ? PaintKit::referenceSeconds() : m_frameTime;
    const double angle = ringAngle(t, m_speed, m_reduceMotion || m_snapshotMode);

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
    if (l.glow && l.glowOpacity > 0) {
        // The gradient at this frame's angle, through the band's coverage.
        QImage band(size().toSize(), QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        QPainter p(&band);
        p.fillRect(band.rect(), QBrush(PaintKit::closedConic(shape.center(), angle, colors)));
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QPointF(0, 0), glowMask(shape, l.glowWidth));
        p.end();
        painter->setOpacity(l.glowOpacity);
        painter->drawImage(QPointF(0, 0), band);
    }
    if (l.ring && l.ringOpacity > 0) {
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

void PillGlow::setForm(const QString& form)
{
    m_form = form;
    changed();
}

void PillGlow::setDark(bool dark)
{
    m_dark = dark;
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
    return current().ring && !m_reduceMotion && !m_snapshotMode && std::isnan(m_frameTime)
        && m_speed != 0;
}

void PillGlow::changed()
{
    m_timeline.follow();
    update();
    emit inputsChanged();
}

} // namespace lumavert
