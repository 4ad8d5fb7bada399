#include "app/ui/LumavertMark.h"

#include "app/ui/IconProvider.h"
#include "app/ui/ImageFiles.h"
#include "app/ui/ThemeRuntime.h"

#include <QLinearGradient>
#include <QPainter>

namespace lumavert {
namespace {

QImage tinted(const QImage& shape, const QSize& size, const QBrush& brush)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = shape.size().scaled(size, Qt::KeepAspectRatio);
    const QRect target(
        QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    p.drawImage(target, shape);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), brush);
    return out;
}

} // namespace

std::optional<QImage> LumavertMark::load(const QString& path)
{
    const QImage image = ImageFiles::read(path);
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const std::optional<QImage>& LumavertMark::brandImage()
{
    static const std::optional<QImage> image
        = load(QStringLiteral(":/lumavert/Brand/lumavert-pencil.png"));
    return image;
}

LumavertMark::LumavertMark(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(m_size);
    setImplicitHeight(m_size);
}

void LumavertMark::paint(QPainter* painter)
{
    paintWith(painter, brandImage());
}

void LumavertMark::paintWith(QPainter* painter, const std::optional<QImage>& image)
{
    const double side = std::min(width(), height());
    if (side <= 0)
        return;
    const QSize px { int(side), int(side) };
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    if (!image) {
        const QColor color = m_color.isValid() ? m_color : m_primary;
        painter->drawImage(
            origin, IconProvider::render(QStringLiteral("pencil.and.scribble"), px, color));
        return;
    }
    QBrush brush;
    if (m_color.isValid()) {
        brush = QBrush(m_color);
    } else {
        QLinearGradient gradient(QPointF(0, 0), QPointF(side, side));
        const QList<QColor> colors = ThemeRuntime::aiColors();
        for (int i = 0; i < colors.size(); ++i)
            gradient.setColorAt(
                colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors[i]);
        brush = QBrush(gradient);
    }
    painter->drawImage(origin, tinted(*image, px, brush));
}

void LumavertMark::setMarkSize(double size)
{
    m_size = size;
    setImplicitWidth(size);
    setImplicitHeight(size);
    update();
    emit inputsChanged();
}

void LumavertMark::setColor(const QColor& color)
{
    m_color = color;
    update();
    emit inputsChanged();
}

void LumavertMark::setPrimaryColor(const QColor& color)
{
    m_primary = color;
    update();
    emit inputsChanged();
}

} // namespace lumavert
