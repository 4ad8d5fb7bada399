#include "core/cloud/KeychainTokenStore.h"

#include "base/Log.h"
#include "base/SecretMemory.h"
#include "platform/SecretStore.h"

namespace lumavert {
namespace {

SecretStore::Attributes attributesFor(const QString& service)
{
    return { { QStringLiteral("service"), service },
        { QStringLiteral("account"), QString::fromLatin1(KeychainTokenStore::account) } };
}

} // namespace

QString KeychainTokenStore::serviceFor(const QString& bundleIdentifier)
{
    const QString base
        = bundleIdentifier.isEmpty() ? QStringLiteral("ai.lumavert.mac") : bundleIdentifier;
    return base + QStringLiteral(".account");
}

std::optional<TokenPair> KeychainTokenStore::load()
{
    auto found = SecretStore::current()->lookup(attributesFor(m_service));
    if (!found) {
        qCWarning(Log::permissions(), "KeychainTokenStore: keyring unavailable (%s)",
            qUtf8Printable(found.error().message));
        return std::nullopt;
    }
    if (!*found)
        return std::nullopt;
    QByteArray bytes = (*found)->toByteArray();
    auto pair = TokenPair::fromBytes(bytes);
    SecretMemory::wipe(bytes);
    return pair;
}

bool KeychainTokenStore::save(const std::optional<TokenPair>& pair)
{
    auto store = SecretStore::current();
    // Deleted first, so a failed save leaves no stale pair behind.
    auto removed = store->remove(attributesFor(m_service));
    if (!removed)
        qCWarning(Log::permissions(), "KeychainTokenStore: could not remove the old item (%s)",
            qUtf8Printable(removed.error().message));
    if (!pair)
        return true;
    auto stored = store->store(attributesFor(m_service), QString::fromUtf8(label), pair->toBytes());
    if (!stored) {
        qCCritical(Log::permissions(), "KeychainTokenStore: save failed (%s)",
            qUtf8Printable(stored.error().message));
        return false;
    }
    return true;
}

} // namespace lumavert
