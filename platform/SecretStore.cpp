#include "platform/SecretStore.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class UnavailableSecretStore final : public SecretStore
{
public:
    tl::expected<std::optional<SecretBytes>, Error> lookup(const Attributes&) override
    {
        return tl::make_unexpected(error());
    }
    tl::expected<QString, Error> store(const Attributes&, const QString&, QByteArrayView) override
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

SeamRegistry<SecretStore>& registry()
{
    static SeamRegistry<SecretStore> registry(
        "SecretStore", std::make_shared<UnavailableSecretStore>());
    return registry;
}

} // namespace

std::shared_ptr<SecretStore> SecretStore::current()
{
    return registry().current();
}

void SecretStore::install(std::shared_ptr<SecretStore> store)
{
    registry().install(std::move(store));
}

} // namespace lumavert
