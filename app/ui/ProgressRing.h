#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A faint full track and an arc over it from twelve o'clock, clockwise, for a fraction done.
class ProgressRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProgressRingCanvas)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
public:
    static constexpr double side = 16;
    static constexpr double lineWidth = 2.5;
    static constexpr double trackOpacity = 0.22;

    explicit ProgressRing(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void inputsChanged();

private:
    double m_progress = 0;
    QColor m_color = Qt::white;
};

} // namespace lumavert
