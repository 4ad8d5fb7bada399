#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A circle split into a top half and two bottom quarters (Item already names top, left, right).
class SplitCircle : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor topColor MEMBER m_top WRITE setTop NOTIFY inputsChanged)
    Q_PROPERTY(QColor leftColor MEMBER m_left WRITE setLeft NOTIFY inputsChanged)
    Q_PROPERTY(QColor rightColor MEMBER m_right WRITE setRight NOTIFY inputsChanged)
public:
    explicit SplitCircle(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setTop(const QColor& color);
    void setLeft(const QColor& color);
    void setRight(const QColor& color);

signals:
    void inputsChanged();

private:
    QColor m_top;
    QColor m_left;
    QColor m_right;
};

} // namespace lumavert
