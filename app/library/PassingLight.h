#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSequentialAnimationGroup;
class QVariantAnimation;

namespace lumavert {

// A line of plain text with a band of light passing through its glyphs: a 2-second pass, then
// 2.5 seconds of rest, again and again. The band is half as wide as the text and travels from
// just before its leading edge to just past its trailing edge; the light adds to the glyphs'
// colour and shows nowhere else. Each change of size starts the cycle over; at width 0 nothing
// moves.
class PassingLight : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY inputsChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(double bandCentre READ bandCentre NOTIFY bandMoved)
public:
    static constexpr int passMs = 2000;
    static constexpr int cycleMs = 4500;

    struct Travel
    {
        double bandWidth = 0;
        double from = 0;
        double to = 0;
    };
    // Where the band's centre starts and ends for a view `width` wide.
    static Travel travel(double width);

    explicit PassingLight(QQuickItem* parent = nullptr);
    ~PassingLight() override;
    void paint(QPainter* painter) override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool animating() const;
    double bandCentre() const { return m_centre; }

signals:
    void inputsChanged();
    void animatingChanged();
    void bandMoved();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void restart();
    void measure();

    QString m_text;
    QFont m_font;
    QColor m_textColor;
    QColor m_color;
    double m_centre = 0;
    QVariantAnimation* m_pass = nullptr;
    QSequentialAnimationGroup* m_cycle = nullptr;
};

} // namespace lumavert
