#include "platform/fake/InMemoryUserDefaults.h"

namespace lumavert {

InMemoryUserDefaults::InMemoryUserDefaults(const QVariantMap& stored)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        QVariant n = normalized(it.value());
        if (n.isValid())
            m_stored.insert(it.key(), n);
    }
}

std::optional<QVariant> InMemoryUserDefaults::object(const QString& key) const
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

void InMemoryUserDefaults::set(const QString& key, const QVariant& value)
{
    QVariant n = normalized(value);
    std::lock_guard lock(m_mutex);
    if (n.isValid())
        m_stored.insert(key, n);
    else
        m_stored.remove(key);
    changed(m_stored);
}

void InMemoryUserDefaults::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (m_stored.remove(key) > 0)
        changed(m_stored);
}

void InMemoryUserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        QVariant n = normalized(it.value());
        if (n.isValid())
            m_defaults.insert(it.key(), n);
    }
}

QVariantMap InMemoryUserDefaults::storedValues() const
{
    std::lock_guard lock(m_mutex);
    return m_stored;
}

void InMemoryUserDefaults::clear()
{
    std::lock_guard lock(m_mutex);
    m_stored.clear();
    m_defaults.clear();
    changed(m_stored);
}

std::shared_ptr<UserDefaults> InMemoryUserDefaultsBackend::open(const QString& domain)
{
    std::lock_guard lock(m_mutex);
    auto& slot = m_domains[domain];
    if (!slot)
        slot = std::make_shared<InMemoryUserDefaults>();
    return slot;
}

bool InMemoryUserDefaultsBackend::hasDomain(const QString& domain) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_domains.constFind(domain);
    return it != m_domains.constEnd() && !(*it)->storedValues().isEmpty();
}

void InMemoryUserDefaultsBackend::removeDomain(const QString& domain)
{
    std::lock_guard lock(m_mutex);
    auto it = m_domains.find(domain);
    if (it != m_domains.end()) {
        for (const QString& key : (*it)->storedValues().keys())
            (*it)->remove(key);
    }
}

void InMemoryUserDefaultsBackend::setDomain(const QString& domain, const QVariantMap& stored)
{
    auto defaults = std::static_pointer_cast<InMemoryUserDefaults>(open(domain));
    for (auto it = stored.begin(); it != stored.end(); ++it)
        defaults->set(it.key(), it.value());
}

} // namespace lumavert
