#pragma once

#include "platform/UserDefaults.h"

#include <mutex>

namespace lumavert {

// A domain whose values live in memory. A backend that persists them does so in changed(),
// which runs after every change.
class UserDefaultsDomain : public UserDefaults
{
public:
    UserDefaultsDomain() = default;
    // Starts with these values; any without a stored form is dropped.
    explicit UserDefaultsDomain(const QVariantMap& stored);

    std::optional<QVariant> object(const QString& key) const override;
    void set(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void registerDefaults(const QVariantMap& defaults) override;
    QVariantMap storedValues() const override;

protected:
    // Called with the lock held after every change, with what is stored now.
    virtual void changed(const QVariantMap& stored) { Q_UNUSED(stored); }

    mutable std::mutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_defaults;
};

} // namespace lumavert
