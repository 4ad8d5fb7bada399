#pragma once

#include "app/styles/InstalledAppList.h"

#include <QStringList>

namespace lumavert::test {

// Installed applications by id; the name is the id unless given.
class FakeInstalledApps final : public InstalledAppList
{
public:
    explicit FakeInstalledApps(const QStringList& ids = {})
    {
        for (const QString& id : ids)
            apps.append({ id, id, {} });
    }
    QList<InstalledApp> applications() const override { return apps; }

    QList<InstalledApp> apps;
};

} // namespace lumavert::test
