#pragma once

#include "app/styles/InstalledAppList.h"

#include <QStringList>

namespace lumavert {

// Desktop entries of the XDG data folders (Flatpak's exports among them when the session lists
// them): visible applications only, the first entry of an id winning as the desktop's does.
class DesktopEntryAppList final : public InstalledAppList
{
public:
    // The data folders in precedence order; none means the session's.
    explicit DesktopEntryAppList(QStringList dataFolders = {});

    QList<InstalledApp> applications() const override;

    // The id of the entry at `relativePath` under an "applications" folder.
    static QString desktopId(const QString& relativePath);

private:
    QString iconFile(const QString& icon) const;

    QStringList m_dataFolders;
};

} // namespace lumavert
