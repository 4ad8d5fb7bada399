#include "app/ui/MiniStyledPill.h"

#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <cmath>

namespace lumavert {

MiniStyledPill::Look MiniStyledPill::look(const QString& pillStyle)
{
    if (pillStyle == QLatin1String("quiet"))
        return { false, false, false, 0.5, 0.5, 0 };
    if (pillStyle == QLatin1String("color"))
        return { true, true, true, 1.6, 1.0, 0.5 };
    return { true, false, true, 1.1, 0.7, 0.25 };
}

double MiniStyledPill::barHeight(int index)
{
    return 3 + 10 * (1 - 0.85 * 0.25 * std::abs(index - 4));
}

MiniStyledPill::MiniStyledPill(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(84);
    setImplicitHeight(50);
}

void MiniStyledPill::paint(QPainter* painter)
{
    const Look l = look(m_style);
    const QRectF pill(
        (width() - pillWidth) / 2, (height() - pillHeight) / 2, pillWidth, pillHeight);
    const QList<QColor> colors = ThemeRuntime::aiColors();
    painter->setRenderHint(QPainter::Antialiasing);

    if (l.glowOpacity > 0) {
        QImage glow(size().toSize(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter p(&glow);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QBrush(PaintKit::closedConic(pill.center(), 20, colors)), 4));
            p.drawPath(PaintKit::innerStrokeShape(pill, -1, 4));
        }
        PaintKit::blur(glow, 5);
        painter->setOpacity(l.glowOpacity);
        painter->drawImage(QPointF(0, 0), glow);
        painter->setOpacity(1);
    }
    painter->fillPath(PaintKit::roundedShape(pill, -1), m_surface);

    double x = pill.center().x() - (9 * 2 + 8 * 2.5) / 2;
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        const double h = barHeight(i);
        painter->setBrush(l.gradientBars ? ThemeRuntime::aiColor(i * 0.125, 1) : m_ink);
        painter->drawRoundedRect(QRectF(x, pill.center().y() - h / 2, 2, h), 1, 1);
        x += 2 + 2.5;
    }
    if (l.primaryFill) {
        QColor tint = m_primary;
        tint.setAlphaF(0.1f);
        painter->fillPath(PaintKit::roundedShape(pill, -1), tint);
    }
    painter->setBrush(Qt::NoBrush);
    if (l.ring) {
        painter->setOpacity(l.ringOpacity);
        painter->setPen(
            QPen(QBrush(PaintKit::closedConic(pill.center(), 20, colors)), l.ringWidth));
    } else {
        QColor line = m_ink3;
        line.setAlphaF(float(line.alphaF() * l.ringOpacity));
        painter->setPen(QPen(line, l.ringWidth));
    }
    painter->drawPath(PaintKit::innerStrokeShape(pill, -1, l.ringWidth));
    painter->setOpacity(1);
}

void MiniStyledPill::setPillStyle(const QString& style)
{
    m_style = style;
    changed();
}

void MiniStyledPill::setSurfaceColor(const QColor& color)
{
    m_surface = color;
    changed();
}

void MiniStyledPill::setPrimaryColor(const QColor& color)
{
    m_primary = color;
    changed();
}

void MiniStyledPill::setInkColor(const QColor& color)
{
    m_ink = color;
    changed();
}

void MiniStyledPill::setInk3Color(const QColor& color)
{
    m_ink3 = color;
    changed();
}

void MiniStyledPill::changed()
{
    update();
    emit inputsChanged();
}

} // namespace lumavert
