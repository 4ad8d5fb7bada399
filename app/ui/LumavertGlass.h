#pragma once

#include "app/ui/KeptImages.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// One layer of a floating surface, drawn (Linux has no system glass): the surface with its
// shadow behind the content, or the rim above it. The surface layer reaches `margin` beyond the
// shape for the shadow; the rim layer covers the shape exactly and never takes clicks.
class LumavertGlass : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GlassLayer)
    // "tinted", "pill", "regular", "floating" (the floating panels), "off" or "pillPlain".
    Q_PROPERTY(QString glassStyle READ glassStyle WRITE setGlassStyle NOTIFY inputsChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY inputsChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY inputsChanged)
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    Q_PROPERTY(bool rim READ rim WRITE setRim NOTIFY inputsChanged)
    // The regular look's fill and border.
    Q_PROPERTY(QColor materialColor READ materialColor WRITE setMaterialColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor hairlineColor READ hairlineColor WRITE setHairlineColor NOTIFY inputsChanged)
    Q_PROPERTY(double margin READ margin NOTIFY inputsChanged)
public:
    struct Surface
    {
        // Layers filled in order, then an optional inner stroke.
        QList<QColor> fills;
        std::optional<QColor> stroke;
        bool shadow = false;
        // Black shadows under the shape, the first drawn first.
        struct Shadow
        {
            double opacity = 0;
            double blur = 0;
            double offsetY = 0;
        };
        QList<Shadow> shadows;
        // A wash from the top edge, clear by the middle.
        std::optional<QColor> sheen;
    };
    struct Rim
    {
        double inkOpacity = 0;
        double gradientOpacity = 0;
    };
    static Surface surface(const QString& glassStyle, bool dark, const QColor& tint,
        const QColor& material, const QColor& hairline);
    // Nothing for looks without a rim.
    static std::optional<Rim> rimFor(const QString& glassStyle, const QString& pillStyle);

    explicit LumavertGlass(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString glassStyle() const { return m_glassStyle; }
    void setGlassStyle(const QString& style);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    QString pillStyle() const { return m_pillStyle; }
    void setPillStyle(const QString& style);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool rim() const { return m_rim; }
    void setRim(bool rim);
    QColor materialColor() const { return m_material; }
    void setMaterialColor(const QColor& color);
    QColor hairlineColor() const { return m_hairline; }
    void setHairlineColor(const QColor& color);
    double margin() const { return m_rim ? 0 : 24; }
    // Shadow pictures blurred so far; one kept for the same width and shape is not made again.
    int shadowsMade() const { return m_shadows.made(); }

signals:
    void inputsChanged();

private:
    void changed();
    void paintSurface(QPainter* painter, const QRectF& shape);
    void paintRim(QPainter* painter, const QRectF& shape);
    QImage shadowImage(const QRectF& shape, const Surface::Shadow& layer);

    QString m_glassStyle = QStringLiteral("pill");
    QColor m_tint;
    double m_radius = -1;
    QString m_pillStyle = QStringLiteral("soft");
    bool m_dark = false;
    bool m_rim = false;
    QColor m_material;
    QColor m_hairline;
    // Two layers for each of the last widths and shapes.
    KeptImages m_shadows { 6 };
};

} // namespace lumavert
