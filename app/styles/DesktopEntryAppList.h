#pragma once

#include "app/styles/InstalledAppList.h"
#include "platform/InstalledApplications.h"

#include <QStringList>

#include <memory>

namespace lumavert {

// The desktop's applications as the styles page shows them: the installed applications' entries,
// each with an image file for its icon.
class DesktopEntryAppList final : public InstalledAppList
{
public:
    // No source: the installed backend. The icon folders in precedence order; none means the
    // session's data folders.
    explicit DesktopEntryAppList(
        std::shared_ptr<InstalledApplications> source = nullptr, QStringList iconFolders = {});

    QList<InstalledApp> applications() const override;

private:
    QString iconFile(const QString& icon) const;

    std::shared_ptr<InstalledApplications> m_source;
    QStringList m_iconFolders;
};

} // namespace lumavert
