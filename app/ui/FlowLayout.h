#pragma once

#include <QQuickItem>
#include <QSizeF>

#include <optional>
#include <vector>

namespace lumavert {

// One row of a flow: the children it holds, by their index among all children, with the size
// each gets, and the tallest of them.
struct FlowLine
{
    struct Item
    {
        int index = 0;
        QSizeF size;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    double height = 0;
    bool operator==(const FlowLine&) const = default;
};

// Children in rows left to right, a new row when the next would pass `maxWidth`; a child wider
// than the width gets a row of its own, cut to the width, at its ideal height.
std::vector<FlowLine> flowRows(const std::vector<QSizeF>& ideal, double maxWidth, double spacing);
// The size a flow needs: the given width (or, with none, its widest row) and its rows' height.
QSizeF flowSize(const std::vector<QSizeF>& ideal, std::optional<double> width, double spacing,
    double lineSpacing);

// Short items such as word chips, in rows that wrap at the item's width; each row's children
// share its vertical centre. Qt's Flow neither cuts a child wider than the width nor centres a
// row's children on one line. The ideal size of a child is its implicit size.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit FlowLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);

signals:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    std::vector<QQuickItem*> laidOut() const;

    qreal m_spacing = 8;
    qreal m_lineSpacing = 8;
};

} // namespace lumavert
