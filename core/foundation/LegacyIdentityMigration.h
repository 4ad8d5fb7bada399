#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Carries the data of an older identity of the application (folder, defaults domain, API key)
// over to the current one, once per identity.
namespace LegacyMigration {

struct Identity
{
    // Also the name of its defaults domain.
    QString bundleID;
    QString keychainService;
    // The older data folder's name beside the current data root.
    QString appSupportFolder;
    // The key in the current standard defaults recording that this identity was migrated.
    QString migratedFlag;
    // The only keys to carry over; nothing carries every key.
    std::optional<QStringList> defaultsKeys;
};

// The older identities, in the order they are migrated. There are none yet.
const std::vector<Identity>& identities();

void run();
void run(const std::vector<Identity>& identities);

} // namespace LegacyMigration
} // namespace lumavert
