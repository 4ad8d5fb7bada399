#pragma once

#include "platform/SecretStore.h"

#include <mutex>

namespace lumavert {

// The Secret Service (gnome-keyring, KWallet's bridge, KeePassXC) through libsecret. Items carry
// an "xdg:schema" attribute of ours, so other programs' items never match.
class LibsecretSecretStore final : public SecretStore
{
public:
    tl::expected<std::optional<SecretBytes>, Error> lookup(const Attributes& attributes) override;
    tl::expected<QString, Error> store(
        const Attributes& attributes, const QString& label, QByteArrayView secret) override;
    tl::expected<int, Error> remove(
        const Attributes& attributes, const QString& keep = {}) override;

    static constexpr const char* schemaName = "ai.lumavert.mac.Secret";

private:
    // libsecret's sync calls share one service proxy; one request at a time keeps them simple.
    std::mutex m_mutex;
};

} // namespace lumavert
