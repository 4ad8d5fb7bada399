#include "platform/linux/QtScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cmath>

namespace lumavert {

std::optional<QImage> QtScreenGrab::grab(const QRect& box, double scale)
{
    if (m_waylandSession || box.isEmpty() || scale <= 0)
        return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(box.center());
    if (!screen)
        return std::nullopt;
    const QRect geometry = screen->geometry();
    const QPixmap pixmap = screen->grabWindow(
        0, box.x() - geometry.x(), box.y() - geometry.y(), box.width(), box.height());
    if (pixmap.isNull())
        return std::nullopt;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    const QSize wanted(int(std::floor(box.width() * scale)), int(std::floor(box.height() * scale)));
    if (image.size() != wanted && !wanted.isEmpty())
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace lumavert
