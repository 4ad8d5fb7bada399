#include "app/ui/PillGlow.h"

#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

// How far inside the edge the panel form's band reaches: the ring, the glow and its blur.
int bandReach(const PillGlow::Layers& l)
{
    return int(std::ceil(std::max(l.ringWidth, l.glowWidth)))
        + (l.glow ? PaintKit::blurReach(3.5) : 0);
}

} // namespace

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

PillGlow::Layers PillGlow::panelLayers(bool dark, bool capsule, bool living)
{
    Layers l;
    l.ring = true;
    l.ringWidth = living ? 1.6 : 1.2;
    l.ringOpacity = living ? 1.0 : (dark ? 0.75 : 0.85);
    l.glow = !capsule;
    l.glowWidth = l.glow ? (living ? 4.4 : 4.2) : 0;
    if (l.glow)
        l.glowOpacity = living ? (dark ? 0.60 : 0.85) : (dark ? 0.45 : 0.60);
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
    return panelLayers(m_dark, m_radius < 0 || m_radius >= shortSide / 2, m_living);
}

QImage PillGlow::panelMask(const QRectF& shape, const Layers& l)
{
    const QSize canvas = size().toSize();
    // The height left out: one mask serves every height of the same shape.
    const KeptImages::Key key { double(canvas.width()), shape.x(), shape.y(), shape.width(),
        canvas.height() - shape.bottom(), m_radius, l.ringWidth, l.glowWidth, l.glowOpacity };
    const auto [top, bottom]
        = KeptImages::straightRows(shape, m_radius, bandReach(l), canvas.height());
    return m_panelMasks.stretched(key, canvas, top, bottom, [&](int height) {
        const QRectF made = shape.adjusted(0, 0, 0, height - canvas.height());
        QImage mask(canvas.width(), height, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        if (l.glow && l.glowOpacity > 0) {
            // Black coverage only: one channel to blur.
            QImage glow(mask.size(), QImage::Format_Alpha8);
            glow.fill(0);
            {
                QPainter p(&glow);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(Qt::black, l.glowWidth));
                p.setBrush(Qt::NoBrush);
                p.drawPath(PaintKit::innerStrokeShape(made, m_radius, l.glowWidth));
            }
            PaintKit::blur(glow, 3.5);
            QPainter p(&mask);
            p.setOpacity(l.glowOpacity);
            p.drawImage(QPointF(0, 0), glow);
        }
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, l.ringWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(PaintKit::innerStrokeShape(made, m_radius, l.ringWidth));
        // Only inside: the glow lights the panel's edge, not what lies around it.
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(mask.size())));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside.subtracted(PaintKit::roundedShape(made, m_radius)), Qt::black);
        p.end();
        return mask;
    });
}

void PillGlow::paintPanel(QPainter* painter, const QRectF& shape, double t)
{
    const Layers l = current();
    const QList<QColor> colors = ThemeRuntime::aiColors();
    // The fast layer turns only while the slow one does, so a still rim draws no frames.
    const bool still = m_reduceMotion || m_snapshotMode || m_speed == 0;
    // Both gradients through one band, the fast one over the slow.
    QImage band(size().toSize(), QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    // The gradients only where the band can show: each of their pixels costs an arc tangent.
    QPainterPath where;
    where.addRect(QRectF(band.rect()));
    const double depth = bandReach(l) + 3;
    const QRectF inner = shape.adjusted(depth, depth, -depth, -depth);
    if (!inner.isEmpty()) {
        const double corner = m_radius < 0 ? -1 : std::max(0.0, m_radius - depth);
        where = where.subtracted(PaintKit::roundedShape(inner, corner));
    }
    QPainter p(&band);
    p.setOpacity(l.ringOpacity);
    p.fillPath(
        where, QBrush(PaintKit::closedConic(shape.center(), ringAngle(t, m_speed, still), colors)));
    if (m_fastOpacity > 0) {
        p.setOpacity(std::min(1.0, m_fastOpacity));
        p.fillPath(where,
            QBrush(PaintKit::closedConic(shape.center(), ringAngle(t, fastSpeed, still), colors)));
    }
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPointF(0, 0), panelMask(shape, l));
    p.end();
    painter->drawImage(QPointF(0, 0), band);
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
    if (m_form == QLatin1String("panel")) {
        paintPanel(painter, shape, t);
        return;
    }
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

void PillGlow::setLiving(bool living)
{
    m_living = living;
    changed();
}

void PillGlow::setFastOpacity(double opacity)
{
    m_fastOpacity = opacity;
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
