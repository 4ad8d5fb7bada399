#include "app/ui/ImageFiles.h"

#include <QFileInfo>
#include <QImageReader>

namespace lumavert::ImageFiles {
namespace {

QImage readWith(QImageReader& reader, const QSize& scaledSize)
{
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

} // namespace

QImage read(const QString& path, const QSize& scaledSize)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!format.isEmpty()) {
        QImageReader named(path, format);
        named.setAutoDetectImageFormat(false);
        QImage image = readWith(named, scaledSize);
        if (!image.isNull())
            return image;
    }
    QImageReader probed(path);
    return readWith(probed, scaledSize);
}

} // namespace lumavert::ImageFiles
