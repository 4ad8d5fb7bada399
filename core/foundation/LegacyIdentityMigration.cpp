#include "core/foundation/LegacyIdentityMigration.h"

#include "base/Log.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/KeychainStore.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace lumavert::LegacyMigration {
namespace {

void moveFolder(const Identity& identity)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return;
    const QString source = base + QLatin1Char('/') + identity.appSupportFolder;
    const QString target = AppIdentity::dataRoot();
    // A current data root wins: the older folder is never merged into it.
    if (!QFileInfo::exists(source) || QFileInfo::exists(target))
        return;
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(target.toStdString()).parent_path(), error);
    if (!error)
        std::filesystem::rename(source.toStdString(), target.toStdString(), error);
    if (error)
        qCCritical(
            Log::session(), "LegacyMigration: folder move failed: %s", error.message().c_str());
    else
        qCInfo(Log::session(), "LegacyMigration: moved Application Support folder");
}

void copyDefaults(const Identity& identity)
{
    const auto older = UserDefaults::persistentDomain(identity.bundleID);
    if (!older)
        return;
    auto current = UserDefaults::standard();
    const QVariantMap existing = current->storedValues();
    qint64 copied = 0;
    for (auto it = older->cbegin(); it != older->cend(); ++it) {
        if (identity.defaultsKeys && !identity.defaultsKeys->contains(it.key()))
            continue;
        if (existing.contains(it.key()))
            continue;
        current->set(it.key(), it.value());
        ++copied;
    }
    UserDefaults::removePersistentDomain(identity.bundleID);
    if (copied > 0)
        qCInfo(Log::session(), "LegacyMigration: moved %lld defaults key(s)", copied);
}

void moveApiKey(const Identity& identity)
{
    if (KeychainStore::apiKey())
        return;
    const SecretStore::Attributes older { { QStringLiteral("service"), identity.keychainService },
        { QStringLiteral("account"), QString::fromLatin1(KeychainStore::account) } };
    auto store = SecretStore::current();
    const auto found = store->lookup(older);
    if (!found || !*found)
        return;
    if (!(*found)->isValidUtf8())
        return;
    // The older item goes only once the key is safe under the current service.
    if (!KeychainStore::save(**found))
        return;
    store->remove(older);
    qCInfo(Log::permissions(), "LegacyMigration: API key re-homed to the new Keychain service");
}

} // namespace

const std::vector<Identity>& identities()
{
    static const std::vector<Identity> table;
    return table;
}

void run()
{
    run(identities());
}

void run(const std::vector<Identity>& identities)
{
    for (const Identity& identity : identities) {
        auto defaults = UserDefaults::standard();
        if (defaults->lenientBool(identity.migratedFlag))
            continue;
        moveFolder(identity);
        copyDefaults(identity);
        moveApiKey(identity);
        // Set whatever the steps' outcome, so a failed move is not retried at every launch.
        defaults->set(identity.migratedFlag, true);
        qCInfo(Log::session(), "LegacyMigration: completed from %s",
            qUtf8Printable(identity.bundleID));
    }
}

} // namespace lumavert::LegacyMigration
