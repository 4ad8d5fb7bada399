#pragma once

#include "platform/InstalledApplications.h"

#include <QDateTime>
#include <QStringList>

#include <mutex>

namespace lumavert {

// Installed applications from the desktop entries in the XDG data folders and the Flatpak
// export folders. A folder earlier in the list hides an entry of the same id in a later one.
class XdgInstalledApplications final : public InstalledApplications
{
public:
    // Empty folders: the XDG data home, then $XDG_DATA_DIRS, then the Flatpak exports (user,
    // then system) not already named; each folder holds an "applications" folder. Empty locale:
    // the system's (as "de_DE").
    explicit XdgInstalledApplications(QStringList dataFolders = {}, QString locale = {});

    std::vector<Application> applications() override;
    std::optional<Application> application(const QString& id) override;

    QStringList dataFolders() const { return m_folders; }
    static QStringList defaultDataFolders();

private:
    struct Entry
    {
        Application application;
        bool listed = true;
    };

    // Scans again when a folder changed since the last scan.
    const std::vector<Entry>& entries();
    std::vector<QDateTime> folderTimes() const;

    QStringList m_folders;
    QString m_locale;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<QDateTime> m_scannedTimes;
    bool m_scanned = false;
};

} // namespace lumavert
