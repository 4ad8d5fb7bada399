#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A tick that draws itself in from its left end; `progress` is the drawn share of its length.
// One ink colour in the quiet pill style, the AI gradient from left to right otherwise.
class DrawnCheckmark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DrawnCheckmarkCanvas)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputsChanged)
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY inputsChanged)
    Q_PROPERTY(QColor ink READ ink WRITE setInk NOTIFY inputsChanged)
public:
    static constexpr double lineWidth = 2.4;

    // The tick's two strokes in a rectangle, y growing downwards.
    static QPainterPath shape(const QRectF& rect);

    explicit DrawnCheckmark(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QString pillStyle() const { return m_pillStyle; }
    void setPillStyle(const QString& style);
    QColor ink() const { return m_ink; }
    void setInk(const QColor& ink);

signals:
    void inputsChanged();

private:
    double m_progress = 0;
    QString m_pillStyle = QStringLiteral("soft");
    QColor m_ink = Qt::white;
};

} // namespace lumavert
