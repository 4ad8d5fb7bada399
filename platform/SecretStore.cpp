#include "platform/SecretStore.h"

#include <mutex>

namespace lumavert {
namespace {

class UnavailableSecretStore final : public SecretStore
{
public:
    tl::expected<std::optional<QByteArray>, Error> lookup(const Attributes&) override
    {
        return tl::make_unexpected(error());
    }
    tl::expected<QString, Error> store(
        const Attributes&, const QString&, const QByteArray&) override
    {
        return tl::make_unexpected(error());
    }
    tl::expected<int, Error> remove(const Attributes&, const QString&) override
    {
        return tl::make_unexpected(error());
    }

private:
    static Error error()
    {
        return { Error::Kind::unavailable, QStringLiteral("no keyring installed") };
    }
};

std::mutex g_mutex;
std::shared_ptr<SecretStore> g_store;

} // namespace

std::shared_ptr<SecretStore> SecretStore::current()
{
    std::lock_guard lock(g_mutex);
    if (!g_store)
        g_store = std::make_shared<UnavailableSecretStore>();
    return g_store;
}

void SecretStore::install(std::shared_ptr<SecretStore> store)
{
    std::lock_guard lock(g_mutex);
    g_store = std::move(store);
}

} // namespace lumavert
