#include "app/styles/DesktopEntryAppList.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace lumavert {

DesktopEntryAppList::DesktopEntryAppList(
    std::shared_ptr<InstalledApplications> source, QStringList iconFolders)
    : m_source(source ? std::move(source) : InstalledApplications::current())
    , m_iconFolders(std::move(iconFolders))
{
    if (m_iconFolders.isEmpty())
        m_iconFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

QList<InstalledApp> DesktopEntryAppList::applications() const
{
    QList<InstalledApp> apps;
    for (const InstalledApplications::Application& app : m_source->applications())
        apps.append({ app.id, app.name, iconFile(app.icon) });
    return apps;
}

QString DesktopEntryAppList::iconFile(const QString& icon) const
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    static const QStringList sizes { QStringLiteral("scalable"), QStringLiteral("256x256"),
        QStringLiteral("128x128"), QStringLiteral("64x64"), QStringLiteral("48x48"),
        QStringLiteral("32x32") };
    for (const QString& folder : m_iconFolders) {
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

} // namespace lumavert
