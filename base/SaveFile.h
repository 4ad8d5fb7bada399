#pragma once

#include <QSaveFile>

namespace lumavert {

// Opens a file to be replaced in one step. Unbuffered: Qt 6.4 forgets a failed flush of its write
// buffer (a full disk) and then commits an empty file over the old one; unbuffered, the failed
// write itself is seen and commit() keeps the old file.
inline bool openToSave(QSaveFile& file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

} // namespace lumavert
