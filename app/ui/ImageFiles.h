#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace lumavert::ImageFiles {

// The image in `path`, read by the handler its suffix names; null when it cannot be read.
// Read without a format, Qt loads every image-format plugin to ask each whether it knows the
// file, and they stay mapped for the life of the process. A file whose suffix lies is still
// read, at that cost. `scaledSize`, when valid, is the size a scalable image is drawn at.
QImage read(const QString& path, const QSize& scaledSize = {});

} // namespace lumavert::ImageFiles
