#include "core/foundation/KeychainStore.h"

#include "base/Log.h"
#include "base/SecretMemory.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace lumavert::KeychainStore {
namespace {

SecretStore::Attributes attributes()
{
    return { { QStringLiteral("service"), service() },
        { QStringLiteral("account"), QString::fromLatin1(account) } };
}

// Every key read asks the keyring; without one, a warning on each read would drown the log.
std::atomic<bool> unavailableLogged { false };

void postKeyChanged()
{
    NotificationCenter::defaultCenter().post(
        SettingsStore::settingChangedName(), QStringLiteral("apiKey"));
}

} // namespace

QString service()
{
    static const QString name = AppIdentity::isDevBuild() ? QStringLiteral("ai.lumavert.mac.dev")
                                                          : QStringLiteral("ai.lumavert.mac");
    return name;
}

std::optional<SecretBytes> apiKey()
{
    auto found = SecretStore::current()->lookup(attributes());
    if (!found) {
        if (!unavailableLogged.exchange(true))
            qCWarning(Log::permissions(), "KeychainStore: keyring unavailable (%s)",
                qUtf8Printable(found.error().message));
        return std::nullopt;
    }
    unavailableLogged.store(false);
    if (!*found)
        return std::nullopt;
    if (!(*found)->isValidUtf8())
        return std::nullopt;
    return std::move(*found);
}

bool save(const SecretBytes& key)
{
    auto store = SecretStore::current();
    auto stored = store->store(attributes(), QString::fromUtf8(label), key.view());
    if (!stored) {
        qCCritical(Log::permissions(), "KeychainStore: save failed (%s)",
            qUtf8Printable(stored.error().message));
        return false;
    }
    // Copies in other collections would shadow or outlive the new key.
    auto removed = store->remove(attributes(), *stored);
    if (!removed)
        qCWarning(Log::permissions(), "KeychainStore: could not remove older copies (%s)",
            qUtf8Printable(removed.error().message));
    qCInfo(Log::permissions(), "KeychainStore: key saved (%s keychain)", "secret-service");
    postKeyChanged();
    return true;
}

bool save(QStringView key)
{
    return save(SecretBytes::fromUtf16(key));
}

bool deleteKey(bool notify)
{
    auto removed = SecretStore::current()->remove(attributes());
    if (!removed) {
        qCWarning(Log::permissions(), "KeychainStore: delete failed (%s)",
            qUtf8Printable(removed.error().message));
        return false;
    }
    const bool deleted = *removed > 0;
    if (deleted && notify)
        postKeyChanged();
    return deleted;
}

QString devKeyFilePath()
{
    return QDir::homePath() + QStringLiteral("/.config/lumavert/apikey.dev");
}

void migrateDevKeyFile()
{
    migrateDevKeyFile(devKeyFilePath());
}

void migrateDevKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray text = file.readAll();
    file.close();
    const SecretBytes key = SecretBytes(text).trimmed();
    SecretMemory::wipe(text);
    if (key.isEmpty() || !key.isValidUtf8())
        return;
    if (!save(key))
        return;
    QFile::remove(path);
    qCInfo(Log::permissions(), "KeychainStore: migrated dev key file into Keychain (file deleted)");
}

} // namespace lumavert::KeychainStore
