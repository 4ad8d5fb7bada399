#include "app/shell/AppIcon.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace lumavert::AppIcon {

QImage image(int side)
{
    const QIcon builtIn(QStringLiteral(":/lumavert/icons/ai.lumavert.mac.svg"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("ai.lumavert.mac"), builtIn);
    QImage drawn = icon.pixmap(side, side).toImage();
    if (drawn.size() != QSize(side, side))
        drawn = drawn.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage withDevBadge(const QImage& icon)
{
    QImage badged(icon.size(), QImage::Format_ARGB32_Premultiplied);
    badged.fill(Qt::transparent);
    const double w = icon.width();
    const double h = icon.height();
    QPainter painter(&badged);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), icon);

    // A tenth of the height above the bottom edge, a fifth of the height tall.
    const double b = 0.2 * h;
    const QRectF badge(0.12 * w, h - 0.1 * h - b, 0.76 * w, b);
    QPainterPath capsule;
    capsule.addRoundedRect(badge, b / 2, b / 2);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.82f));

    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(0.62 * b));
    font.setWeight(QFont::ExtraBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("DEV"));
    return badged;
}

QIcon windowIcon(bool devBuild)
{
    // Drawn no larger than the largest size kept: the icon engine keeps what it draws for the
    // life of the process.
    QImage drawn = image(*std::max_element(std::begin(windowIconSizes), std::end(windowIconSizes)));
    if (drawn.isNull())
        return {};
    if (devBuild)
        drawn = withDevBadge(drawn);
    QIcon icon;
    // Scaled once here, not for each window.
    for (const int side : windowIconSizes)
        icon.addPixmap(QPixmap::fromImage(
            drawn.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}

void install(bool devBuild)
{
    const QIcon icon = windowIcon(devBuild);
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

} // namespace lumavert::AppIcon
