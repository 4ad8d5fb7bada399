#include "app/ui/ThinkingDots.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace lumavert {

ThinkingDots::Pose ThinkingDots::pose(int index, double t, bool reduceMotion)
{
    if (reduceMotion)
        return { 0, 0.8 };
    const double phase = 2 * std::numbers::pi * (t / 0.9 - 0.18 * index);
    const double s = std::max(std::sin(phase), 0.0);
    return { -3 * s, 0.6 + 0.4 * s };
}

ThinkingDots::ThinkingDots(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(3 * dotSize + 2 * spacing);
    setImplicitHeight(18);
    changed();
}

void ThinkingDots::paint(QPainter* painter)
{
    const double t = std::isnan(m_frameTime) ? PaintKit::referenceSeconds() : m_frameTime;
    const bool quiet = m_pillStyle == QLatin1String("quiet");
    const double rowWidth = 3 * dotSize + 2 * spacing;
    double x = (width() - rowWidth) / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const Pose p = pose(i, t, m_reduceMotion);
        QColor color = m_color.isValid() ? m_color
            : quiet                      ? DesignTokens::labelColor(m_dark)
                                         : ThemeRuntime::aiColor(0.5 * i, 1);
        color.setAlphaF(float(color.alphaF() * p.opacity));
        painter->setBrush(color);
        painter->drawEllipse(QRectF(x, (height() - dotSize) / 2 + p.offset, dotSize, dotSize));
        x += dotSize + spacing;
    }
}

void ThinkingDots::setColor(const QColor& color)
{
    m_color = color;
    changed();
}

void ThinkingDots::setPillStyle(const QString& style)
{
    m_pillStyle = style;
    changed();
}

void ThinkingDots::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    changed();
}

void ThinkingDots::setDark(bool dark)
{
    m_dark = dark;
    changed();
}

void ThinkingDots::setFrameTime(double t)
{
    m_frameTime = t;
    changed();
}

void ThinkingDots::changed()
{
    m_timeline.follow();
    update();
    emit inputsChanged();
}

} // namespace lumavert
