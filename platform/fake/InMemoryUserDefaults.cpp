#include "platform/fake/InMemoryUserDefaults.h"

namespace lumavert {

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
