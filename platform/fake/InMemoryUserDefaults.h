#pragma once

#include "platform/UserDefaults.h"

#include <QHash>

#include <mutex>

namespace lumavert {

class InMemoryUserDefaults : public UserDefaults
{
public:
    InMemoryUserDefaults() = default;
    explicit InMemoryUserDefaults(const QVariantMap& stored);

    std::optional<QVariant> object(const QString& key) const override;
    void set(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void registerDefaults(const QVariantMap& defaults) override;
    QVariantMap storedValues() const override;

    // Drops everything, registered defaults included.
    void clear();

protected:
    // Called with the lock held after every change; file-backed domains persist here.
    virtual void changed(const QVariantMap& stored) { Q_UNUSED(stored); }

    mutable std::mutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_defaults;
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
