#include "app/library/SegmentBar.h"

#include "app/ui/PaintKit.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace lumavert {

namespace {

std::vector<double> numbers(const QVariantList& list)
{
    std::vector<double> values;
    values.reserve(list.size());
    for (const QVariant& value : list)
        values.push_back(value.toDouble());
    return values;
}

} // namespace

std::vector<double> SegmentBar::widths(
    double width, const std::vector<double>& fractions, double spacing, double minimum)
{
    std::vector<double> result;
    if (fractions.empty())
        return result;
    const double room = width - double(fractions.size() - 1) * spacing;
    for (double fraction : fractions)
        result.push_back(std::max(minimum, room * fraction));
    return result;
}

SegmentBar::SegmentBar(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &SegmentBar::inputsChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SegmentBar::setFractions(const QVariantList& fractions)
{
    if (fractions == m_fractions)
        return;
    m_fractions = fractions;
    emit inputsChanged();
}

void SegmentBar::setColors(const QVariantList& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit inputsChanged();
}

void SegmentBar::setGradient(const QVariantList& colors)
{
    if (colors == m_gradient)
        return;
    m_gradient = colors;
    emit inputsChanged();
}

void SegmentBar::setSpacing(double spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    emit inputsChanged();
}

void SegmentBar::setMinimum(double minimum)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    emit inputsChanged();
}

void SegmentBar::setCapsules(bool capsules)
{
    if (capsules == m_capsules)
        return;
    m_capsules = capsules;
    emit inputsChanged();
}

QVariantList SegmentBar::segmentWidths() const
{
    QVariantList list;
    for (double width : widths(this->width(), numbers(m_fractions), m_spacing, m_minimum))
        list.append(width);
    return list;
}

void SegmentBar::paint(QPainter* painter)
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (!m_capsules)
        painter->setClipPath(PaintKit::roundedShape(QRectF(0, 0, w, h), -1));
    QLinearGradient across(0, 0, w, 0);
    const bool graded = !m_gradient.isEmpty();
    for (int i = 0; i < m_gradient.size(); ++i)
        across.setColorAt(m_gradient.size() == 1 ? 0 : double(i) / double(m_gradient.size() - 1),
            m_gradient.at(i).value<QColor>());
    double x = 0;
    const std::vector<double> sizes = widths(w, numbers(m_fractions), m_spacing, m_minimum);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QRectF segment(x, 0, sizes[i], h);
        QPainterPath shape;
        if (m_capsules)
            shape = PaintKit::roundedShape(segment, -1);
        else
            shape.addRect(segment);
        if (graded)
            painter->fillPath(shape, across);
        else if (int(i) < m_colors.size())
            painter->fillPath(shape, m_colors.at(int(i)).value<QColor>());
        x += sizes[i] + m_spacing;
    }
}

} // namespace lumavert
