#include "app/shell/ReportDocumentItem.h"

#include "app/shell/WeeklyReportModel.h"

#include <QPainter>
#include <QTextDocument>

namespace lumavert {

ReportDocumentItem::ReportDocumentItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_document(WeeklyReportModel::makeDocument({}))
{
}

ReportDocumentItem::~ReportDocumentItem() = default;

void ReportDocumentItem::setHtml(const QString& html)
{
    if (html == m_html)
        return;
    m_html = html;
    m_document = WeeklyReportModel::makeDocument(html);
    relayout();
    emit htmlChanged();
}

void ReportDocumentItem::paint(QPainter* painter)
{
    m_document->drawContents(painter, QRectF(0, 0, width(), height()));
}

void ReportDocumentItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

void ReportDocumentItem::relayout()
{
    m_document->setTextWidth(width() > 0 ? width() : 600);
    setImplicitHeight(m_document->size().height());
    update();
}

} // namespace lumavert
