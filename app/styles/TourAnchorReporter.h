#pragma once

#include "app/styles/TourAnchors.h"

#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

namespace TourAnchorNames {

QString rawValue(TourAnchor anchor);
// Exact, case-sensitive.
std::optional<TourAnchor> fromRaw(const QString& raw);

} // namespace TourAnchorNames

// What the tour highlights of an anchor: its rectangle cut to its window inset by 10 pixels;
// nothing when no part of it is left.
std::optional<QRectF> tourHighlight(
    const std::optional<QRectF>& screenRect, const std::optional<QRectF>& windowFrame);

// An invisible item laid over an element so the tour knows where the element is. It registers
// itself under its anchor when made and each time it changes; the last one registered wins.
class TourAnchorReporter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString anchor READ anchorName WRITE setAnchorName NOTIFY anchorChanged)
public:
    explicit TourAnchorReporter(QQuickItem* parent = nullptr);

    QString anchorName() const;
    void setAnchorName(const QString& raw);

signals:
    void anchorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void report();

    std::optional<TourAnchor> m_anchor;
};

} // namespace lumavert
