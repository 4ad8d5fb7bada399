#pragma once

#include "core/cloud/TokenStoring.h"

#include <QString>

namespace lumavert {

// The token pair as one keyring item under `service` and the account "edge-tokens". Holds no
// state: every call goes to the keyring (the process's SecretStore).
class KeychainTokenStore final : public TokenStoring
{
public:
    explicit KeychainTokenStore(QString service)
        : m_service(std::move(service))
    {
    }

    std::optional<TokenPair> load() override;
    bool save(const std::optional<TokenPair>& pair) override;

    const QString& service() const { return m_service; }

    static constexpr const char* account = "edge-tokens";
    static constexpr const char* label = "Lumavert — account tokens";
    // The service name the application uses: its identifier followed by ".account".
    static QString serviceFor(const QString& bundleIdentifier);

private:
    QString m_service;
};

} // namespace lumavert
