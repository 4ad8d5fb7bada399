#include "app/shell/ReportDocumentItem.h"

#include "app/shell/WeeklyReportModel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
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

void ReportDocumentItem::setTextColor(const QColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    update();
    emit textColorChanged();
}

void ReportDocumentItem::paint(QPainter* painter)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, m_textColor);
    context.clip = QRectF(0, 0, width(), height());
    painter->save();
    painter->setClipRect(context.clip);
    m_document->documentLayout()->draw(painter, context);
    painter->restore();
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
