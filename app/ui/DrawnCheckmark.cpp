#include "app/ui/DrawnCheckmark.h"

#include "app/ui/ThemeRuntime.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumavert {

QPainterPath DrawnCheckmark::shape(const QRectF& rect)
{
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath path(QPointF(rect.left() + 0.06 * w, rect.center().y() + 0.06 * h));
    path.lineTo(rect.left() + 0.38 * w, rect.bottom() - 0.14 * h);
    path.lineTo(rect.right() - 0.04 * w, rect.top() + 0.16 * h);
    return path;
}

DrawnCheckmark::DrawnCheckmark(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(13);
    setImplicitHeight(13);
}

void DrawnCheckmark::paint(QPainter* painter)
{
    const double drawn = std::clamp(std::isfinite(m_progress) ? m_progress : 0.0, 0.0, 1.0);
    if (drawn <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    const QPainterPath full = shape(box);
    // The leading part of the path, as long as `drawn` of its length.
    QPainterPath trimmed(full.pointAtPercent(0));
    const double first = QLineF(full.elementAt(0), full.elementAt(1)).length();
    const double second = QLineF(full.elementAt(1), full.elementAt(2)).length();
    const double length = drawn * (first + second);
    if (length <= first) {
        trimmed.lineTo(QLineF(full.elementAt(0), full.elementAt(1)).pointAt(length / first));
    } else {
        trimmed.lineTo(full.elementAt(1));
        trimmed.lineTo(
            QLineF(full.elementAt(1), full.elementAt(2)).pointAt((length - first) / second));
    }

    QBrush brush(m_ink);
    if (m_pillStyle != QLatin1String("quiet")) {
        const QList<QColor> colors = ThemeRuntime::aiColors();
        if (!colors.isEmpty()) {
            QLinearGradient gradient(box.topLeft(), box.topRight());
            for (qsizetype i = 0; i < colors.size(); ++i)
                gradient.setColorAt(
                    colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1), colors[i]);
            brush = QBrush(gradient);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(brush, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(trimmed);
}

void DrawnCheckmark::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
    emit inputsChanged();
}

void DrawnCheckmark::setPillStyle(const QString& style)
{
    if (style == m_pillStyle)
        return;
    m_pillStyle = style;
    update();
    emit inputsChanged();
}

void DrawnCheckmark::setInk(const QColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
    emit inputsChanged();
}

} // namespace lumavert
