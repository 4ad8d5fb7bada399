#include "app/ui/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace lumavert {

std::vector<FlowLine> flowRows(const std::vector<QSizeF>& ideal, double maxWidth, double spacing)
{
    std::vector<FlowLine> lines;
    FlowLine current;
    double x = 0;
    for (int i = 0; i < int(ideal.size()); ++i) {
        const double w = std::min(maxWidth, ideal[size_t(i)].width());
        const double h = ideal[size_t(i)].height();
        // x already holds the gap after the last item, so this counts the gap before the new one.
        if (!current.items.empty() && x + w > maxWidth) {
            lines.push_back(std::move(current));
            current = {};
            x = 0;
        }
        current.items.push_back({ i, QSizeF(w, h) });
        x += w + spacing;
        current.height = std::max(current.height, h);
    }
    if (!current.items.empty())
        lines.push_back(std::move(current));
    return lines;
}

QSizeF flowSize(const std::vector<QSizeF>& ideal, std::optional<double> width, double spacing,
    double lineSpacing)
{
    const auto lines
        = flowRows(ideal, width.value_or(std::numeric_limits<double>::infinity()), spacing);
    double height = 0;
    double widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        height += lines[i].height + (i > 0 ? lineSpacing : 0);
        double row = 0;
        for (const auto& item : lines[i].items)
            row += item.size.width();
        row += spacing * double(lines[i].items.size() - 1);
        widest = std::max(widest, row);
    }
    return QSizeF(width.value_or(widest), height);
}

FlowLayout::FlowLayout(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayout::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_lineSpacing))
        return;
    m_lineSpacing = spacing;
    emit lineSpacingChanged();
    polish();
}

std::vector<QQuickItem*> FlowLayout::laidOut() const
{
    std::vector<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A Repeater is only where its delegates come from.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items.push_back(child);
    }
    return items;
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange && value.item) {
        QQuickItem* child = value.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && value.item) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        polish();
}

void FlowLayout::updatePolish()
{
    const auto items = laidOut();
    std::vector<QSizeF> ideal;
    ideal.reserve(items.size());
    for (QQuickItem* item : items)
        ideal.emplace_back(item->implicitWidth(), item->implicitHeight());
    setImplicitWidth(flowSize(ideal, std::nullopt, m_spacing, m_lineSpacing).width());
    setImplicitHeight(flowSize(ideal, width(), m_spacing, m_lineSpacing).height());
    double y = 0;
    for (const auto& line : flowRows(ideal, width(), m_spacing)) {
        double x = 0;
        for (const auto& placed : line.items) {
            QQuickItem* item = items[size_t(placed.index)];
            item->setPosition(QPointF(x, y + (line.height - placed.size.height()) / 2));
            item->setSize(placed.size);
            x += placed.size.width() + m_spacing;
        }
        y += line.height + m_lineSpacing;
    }
}

} // namespace lumavert
