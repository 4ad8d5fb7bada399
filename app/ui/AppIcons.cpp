#include "app/ui/AppIcons.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace lumavert::AppIcons {

QString file(const QString& icon, const QStringList& dataFolders)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    const QStringList folders = dataFolders.isEmpty()
        ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
        : dataFolders;
    static const QStringList sizes { QStringLiteral("scalable"), QStringLiteral("256x256"),
        QStringLiteral("128x128"), QStringLiteral("64x64"), QStringLiteral("48x48"),
        QStringLiteral("32x32") };
    for (const QString& folder : folders) {
        for (const QString& size : sizes)
            for (const char* extension : { ".svg", ".png" }) {
                const QString path = folder + QStringLiteral("/icons/hicolor/") + size
                    + QStringLiteral("/apps/") + icon + QLatin1String(extension);
                if (QFileInfo::exists(path))
                    return path;
            }
        for (const char* extension : { ".svg", ".png" }) {
            const QString path
                = folder + QStringLiteral("/pixmaps/") + icon + QLatin1String(extension);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

} // namespace lumavert::AppIcons
