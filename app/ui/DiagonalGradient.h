#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>

namespace lumavert {

// A rounded rectangle filled with a gradient from its top-left to its bottom-right corner; Qt's
// Rectangle runs a gradient only along one axis.
class DiagonalGradient : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY inputsChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY inputsChanged)

public:
    explicit DiagonalGradient(QQuickItem* parent = nullptr);

    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList& colors);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();

private:
    QVariantList m_colors;
    qreal m_radius = 0;
};

} // namespace lumavert
