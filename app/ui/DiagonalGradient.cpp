#include "app/ui/DiagonalGradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lumavert {

DiagonalGradient::DiagonalGradient(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DiagonalGradient::setColors(const QVariantList& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit inputsChanged();
    update();
}

void DiagonalGradient::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit inputsChanged();
    update();
}

void DiagonalGradient::paint(QPainter* painter)
{
    if (m_colors.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    const int last = int(m_colors.size()) - 1;
    for (int i = 0; i <= last; ++i)
        gradient.setColorAt(last > 0 ? double(i) / last : 0, m_colors[i].value<QColor>());
    if (last == 0)
        gradient.setColorAt(1, m_colors[0].value<QColor>());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, gradient);
}

} // namespace lumavert
