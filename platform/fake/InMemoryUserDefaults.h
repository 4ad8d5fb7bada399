#pragma once

#include "platform/UserDefaultsDomain.h"

#include <QHash>

#include <mutex>

namespace lumavert {

// A domain that forgets everything with the process.
class InMemoryUserDefaults final : public UserDefaultsDomain
{
public:
    using UserDefaultsDomain::UserDefaultsDomain;

    // Drops everything, registered defaults included.
    void clear();
};

class InMemoryUserDefaultsBackend : public UserDefaultsBackend
{
public:
    std::shared_ptr<UserDefaults> open(const QString& domain) override;
    bool hasDomain(const QString& domain) const override;
    void removeDomain(const QString& domain) override;

    // Lets a test lay out another application's domain.
    void setDomain(const QString& domain, const QVariantMap& stored);

private:
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<InMemoryUserDefaults>> m_domains;
};

} // namespace lumavert
