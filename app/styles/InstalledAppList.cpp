#include "app/styles/InstalledAppList.h"

namespace lumavert {

std::optional<InstalledApp> InstalledAppList::find(const QString& id) const
{
    for (const InstalledApp& app : applications())
        if (app.id == id)
            return app;
    return std::nullopt;
}

} // namespace lumavert
