#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

class InsightsShareSheetModel;

// The card a share sheet shows, drawn by the same painter as its picture and scaled to the
// item's width.
class ShareCardView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    // The card is clipped to a rounded rectangle of this corner radius, in item units.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY sheetChanged)
public:
    explicit ShareCardView(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QObject* sheet() const;
    void setSheet(QObject* sheet);
    double radius() const { return m_radius; }
    void setRadius(double radius);

signals:
    void sheetChanged();

private:
    QPointer<InsightsShareSheetModel> m_sheet;
    double m_radius = 0;
};

} // namespace lumavert
