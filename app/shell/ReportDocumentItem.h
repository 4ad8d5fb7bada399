#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QTextDocument;

namespace lumavert {

// Draws an HTML page of ours through a text document that loads no resources; its implicit
// height follows the laid-out page so a Flickable can scroll it.
class ReportDocumentItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ReportDocument)
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    // The colour of text the page gives none, so the page reads on a dark paper too.
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
public:
    explicit ReportDocumentItem(QQuickItem* parent = nullptr);
    ~ReportDocumentItem() override;

    QString html() const { return m_html; }
    void setHtml(const QString& html);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void htmlChanged();
    void textColorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void relayout();

    QString m_html;
    QColor m_textColor = Qt::black;
    std::unique_ptr<QTextDocument> m_document;
};

} // namespace lumavert
