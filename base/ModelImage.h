#pragma once

#include <QByteArray>
#include <QString>

namespace lumavert {

// One image sent with a model request.
struct ModelImage
{
    QByteArray data;
    QString mimeType;

    bool operator==(const ModelImage&) const = default;
};

} // namespace lumavert
