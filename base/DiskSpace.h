#pragma once

#include <QString>

namespace lumavert::DiskSpace {

// The one way a full disk is told, whatever could not be done: "… to read this file.".
inline QString noRoomTo(const QString& what)
{
    return QStringLiteral("There isn't enough free space on this computer to ") + what
        + QStringLiteral(".");
}

} // namespace lumavert::DiskSpace
