#pragma once

#include <QString>
#include <QStringList>

namespace lumavert::AppIcons {

// The image file of a desktop entry's icon: an absolute path that exists, else the largest
// hicolor icon or pixmap of that name in the first of `dataFolders` that has one (none: the
// session's data folders); empty when there is none.
QString file(const QString& icon, const QStringList& dataFolders = {});

} // namespace lumavert::AppIcons
