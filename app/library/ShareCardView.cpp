#include "app/library/ShareCardView.h"

#include "app/library/InsightsShareSheetModel.h"
#include "app/ui/PaintKit.h"

#include <QPainter>

namespace lumavert {

ShareCardView::ShareCardView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(ShareCardRenderer::width);
    setImplicitHeight(ShareCardRenderer::height);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

QObject* ShareCardView::sheet() const
{
    return m_sheet;
}

void ShareCardView::setSheet(QObject* sheet)
{
    auto* model = qobject_cast<InsightsShareSheetModel*>(sheet);
    if (model == m_sheet)
        return;
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
    m_sheet = model;
    if (m_sheet)
        connect(m_sheet, &InsightsShareSheetModel::indexChanged, this, [this] { update(); });
    update();
    emit sheetChanged();
}

void ShareCardView::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
    emit sheetChanged();
}

void ShareCardView::paint(QPainter* painter)
{
    const InsightsShareSheetModel::Entry* entry = m_sheet ? m_sheet->currentCard() : nullptr;
    if (!entry || width() <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_radius > 0)
        painter->setClipPath(PaintKit::roundedShape(QRectF(0, 0, width(), height()), m_radius));
    painter->scale(width() / ShareCardRenderer::width, width() / ShareCardRenderer::width);
    ShareCardRenderer::paint(*painter, entry->card, m_sheet->palette());
    painter->restore();
}

} // namespace lumavert
