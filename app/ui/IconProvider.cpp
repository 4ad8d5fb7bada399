#include "app/ui/IconProvider.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(iconLog, "ai.lumavert.mac.icons")

QString resourcePath(const QString& symbol)
{
    return QStringLiteral(":/lumavert/icons/%1.svg").arg(symbol);
}

} // namespace

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString symbol = slash < 0 ? id : id.left(slash);
    QColor color
        = slash < 0 ? QColor(Qt::black) : QColor::fromString(QLatin1Char('#') + id.mid(slash + 1));
    if (!color.isValid())
        color = Qt::black;
    const QSize wanted
        = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(16, 16);
    QImage image = render(symbol, wanted, color);
    if (size)
        *size = image.size();
    return image;
}

bool IconProvider::has(const QString& symbol)
{
    return QFile::exists(resourcePath(symbol));
}

QImage IconProvider::render(const QString& symbol, const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!has(symbol)) {
        qCWarning(iconLog) << "no icon for symbol" << symbol;
        return image;
    }
    QSvgRenderer svg(resourcePath(symbol));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    svg.render(&painter);
    // The icon's shape, in one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace lumavert
