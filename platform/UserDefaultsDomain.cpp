#include "platform/UserDefaultsDomain.h"

namespace lumavert {

UserDefaultsDomain::UserDefaultsDomain(const QVariantMap& stored)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        QVariant n = normalized(it.value());
        if (n.isValid())
            m_stored.insert(it.key(), n);
    }
}

std::optional<QVariant> UserDefaultsDomain::object(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_stored.constFind(key);
    if (it != m_stored.constEnd())
        return *it;
    auto def = m_defaults.constFind(key);
    if (def != m_defaults.constEnd())
        return *def;
    return std::nullopt;
}

void UserDefaultsDomain::set(const QString& key, const QVariant& value)
{
    QVariant n = normalized(value);
    std::lock_guard lock(m_mutex);
    if (n.isValid())
        m_stored.insert(key, n);
    else
        m_stored.remove(key);
    changed(m_stored);
}

void UserDefaultsDomain::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (m_stored.remove(key) > 0)
        changed(m_stored);
}

void UserDefaultsDomain::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        QVariant n = normalized(it.value());
        if (n.isValid())
            m_defaults.insert(it.key(), n);
    }
}

QVariantMap UserDefaultsDomain::storedValues() const
{
    std::lock_guard lock(m_mutex);
    return m_stored;
}

} // namespace lumavert
