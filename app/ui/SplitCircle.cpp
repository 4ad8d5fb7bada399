#include "app/ui/SplitCircle.h"

#include <QPainter>
#include <QPainterPath>

namespace lumavert {

SplitCircle::SplitCircle(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SplitCircle::paint(QPainter* painter)
{
    const double w = width(), h = height();
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, w, h));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(circle);
    painter->fillRect(QRectF(0, 0, w, h / 2), m_top);
    painter->fillRect(QRectF(0, h / 2, w / 2, h / 2), m_left);
    painter->fillRect(QRectF(w / 2, h / 2, w / 2, h / 2), m_right);
}

void SplitCircle::setTop(const QColor& color)
{
    m_top = color;
    update();
    emit inputsChanged();
}

void SplitCircle::setLeft(const QColor& color)
{
    m_left = color;
    update();
    emit inputsChanged();
}

void SplitCircle::setRight(const QColor& color)
{
    m_right = color;
    update();
    emit inputsChanged();
}

} // namespace lumavert
