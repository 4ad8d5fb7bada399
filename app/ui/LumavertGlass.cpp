#include "app/ui/LumavertGlass.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QLinearGradient>
#include <QPainter>

namespace lumavert {
namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

LumavertGlass::Surface look(QList<QColor> fills, std::optional<QColor> stroke, bool shadow)
{
    LumavertGlass::Surface surface;
    surface.fills = std::move(fills);
    surface.stroke = stroke;
    surface.shadow = shadow;
    return surface;
}

} // namespace

LumavertGlass::Surface LumavertGlass::surface(const QString& glassStyle, bool dark,
    const QColor& tint, const QColor& material, const QColor& hairline)
{
    const QColor nearBlack = withAlpha(QColor(28, 28, 30), 0.94);
    if (glassStyle == QLatin1String("tinted"))
        return look({ nearBlack, withAlpha(tint, 0.22) }, withAlpha(Qt::white, 0.12), true);
    if (glassStyle == QLatin1String("pill") || glassStyle == QLatin1String("pillPlain"))
        return look(
            { dark ? nearBlack : withAlpha(QColor(247, 247, 247), 0.95) }, std::nullopt, true);
    if (glassStyle == QLatin1String("floating")) {
        // Opaque as "regular": the desktop has no blur to read through the panel with.
        Surface panel = look({ withAlpha(material, 0.92) }, std::nullopt, false);
        panel.shadows = { { dark ? 0.30 : 0.10, 2, 1 }, { dark ? 0.32 : 0.14, 14, 8 } };
        panel.sheen = ThemeRuntime::aiColor(0.35, dark ? 0.10 : 0.08);
        return panel;
    }
    if (glassStyle == QLatin1String("regular")) {
        // The desktop has no translucent material: the surface colour, nearly opaque.
        return look({ withAlpha(material, 0.92) }, hairline, false);
    }
    return {};
}

std::optional<LumavertGlass::Rim> LumavertGlass::rimFor(
    const QString& glassStyle, const QString& pillStyle)
{
    if (glassStyle == QLatin1String("pillPlain"))
        return Rim { 0.55, 0 };
    if (glassStyle != QLatin1String("pill"))
        return std::nullopt;
    if (pillStyle == QLatin1String("quiet"))
        return Rim { 0.55, 0 };
    if (pillStyle == QLatin1String("color"))
        return Rim { 0.3, 0.9 };
    return Rim { 0.3, 0.7 };
}

LumavertGlass::LumavertGlass(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void LumavertGlass::paint(QPainter* painter)
{
    const double m = margin();
    const QRectF shape = boundingRect().adjusted(m, m, -m, -m);
    if (shape.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_rim)
        paintRim(painter, shape);
    else
        paintSurface(painter, shape);
}

void LumavertGlass::paintSurface(QPainter* painter, const QRectF& shape)
{
    const Surface look = surface(m_glassStyle, m_dark, m_tint, m_material, m_hairline);
    const QPainterPath path = PaintKit::roundedShape(shape, m_radius);
    QList<Surface::Shadow> shadows = look.shadows;
    if (look.shadow)
        shadows.prepend({ 0.18, 16, 6 });
    for (const Surface::Shadow& layer : shadows) {
        painter->setOpacity(layer.opacity);
        painter->drawImage(QPointF(0, 0), shadowImage(shape, layer));
        painter->setOpacity(1);
    }
    for (const QColor& fill : look.fills)
        painter->fillPath(path, fill);
    if (look.sheen) {
        QLinearGradient sheen(shape.topLeft(), QPointF(shape.left(), shape.center().y()));
        sheen.setColorAt(0, *look.sheen);
        sheen.setColorAt(1, withAlpha(*look.sheen, 0));
        painter->fillPath(path, QBrush(sheen));
    }
    if (look.stroke) {
        painter->setPen(QPen(*look.stroke, 0.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(PaintKit::innerStrokeShape(shape, m_radius, 0.5));
    }
}

QImage LumavertGlass::shadowImage(const QRectF& shape, const Surface::Shadow& layer)
{
    const QSize canvas = size().toSize();
    // The height left out: one blur serves every height of the same shape.
    const KeptImages::Key key { double(canvas.width()), shape.x(), shape.y(), shape.width(),
        canvas.height() - shape.bottom(), m_radius, layer.offsetY, layer.blur };
    const auto [top, bottom] = KeptImages::straightRows(shape.translated(0, layer.offsetY),
        m_radius, PaintKit::blurReach(layer.blur), canvas.height());
    return m_shadows.stretched(key, canvas, top, bottom, [&](int height) {
        const QRectF made = shape.adjusted(0, 0, 0, height - canvas.height());
        // Black coverage only: one channel to blur, drawn as black.
        QImage shadow(canvas.width(), height, QImage::Format_Alpha8);
        shadow.fill(0);
        {
            QPainter p(&shadow);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(
                PaintKit::roundedShape(made, m_radius).translated(0, layer.offsetY), Qt::black);
        }
        PaintKit::blur(shadow, layer.blur);
        return shadow;
    });
}

void LumavertGlass::paintRim(QPainter* painter, const QRectF& shape)
{
    const auto rim = rimFor(m_glassStyle, m_pillStyle);
    if (!rim)
        return;
    const QPainterPath line = PaintKit::innerStrokeShape(shape, m_radius, 1);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(DesignTokens::floatingInk(rim->inkOpacity, m_dark), 1));
    painter->drawPath(line);
    if (rim->gradientOpacity <= 0)
        return;
    QLinearGradient gradient(shape.topLeft(), shape.topRight());
    const QList<QColor> colors = ThemeRuntime::aiColors();
    for (int i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors[i]);
    painter->setOpacity(rim->gradientOpacity);
    painter->setPen(QPen(QBrush(gradient), 1));
    painter->drawPath(line);
    painter->setOpacity(1);
}

void LumavertGlass::setGlassStyle(const QString& style)
{
    m_glassStyle = style;
    changed();
}

void LumavertGlass::setTint(const QColor& tint)
{
    m_tint = tint;
    changed();
}

void LumavertGlass::setRadius(double radius)
{
    m_radius = radius;
    changed();
}

void LumavertGlass::setPillStyle(const QString& style)
{
    m_pillStyle = style;
    changed();
}

void LumavertGlass::setDark(bool dark)
{
    m_dark = dark;
    changed();
}

void LumavertGlass::setRim(bool rim)
{
    m_rim = rim;
    changed();
}

void LumavertGlass::setMaterialColor(const QColor& color)
{
    m_material = color;
    changed();
}

void LumavertGlass::setHairlineColor(const QColor& color)
{
    m_hairline = color;
    changed();
}

void LumavertGlass::changed()
{
    update();
    emit inputsChanged();
}

} // namespace lumavert
