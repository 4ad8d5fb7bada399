#include "platform/fake/FakeSecretStore.h"

namespace lumavert {

FakeSecretStore::FakeSecretStore() = default;

tl::expected<std::optional<SecretBytes>, SecretStore::Error> FakeSecretStore::lookup(
    const Attributes& attributes)
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return tl::make_unexpected(*m_failure);
    // Like the Secret Service, the default collection answers first.
    const Item* found = nullptr;
    for (const Item& item : m_items) {
        if (item.attributes != attributes)
            continue;
        if (item.collection == QLatin1String(defaultCollection))
            return SecretBytes(item.secret);
        if (!found)
            found = &item;
    }
    if (found)
        return SecretBytes(found->secret);
    return std::optional<SecretBytes> {};
}

tl::expected<QString, SecretStore::Error> FakeSecretStore::store(
    const Attributes& attributes, const QString& label, QByteArrayView secret)
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return tl::make_unexpected(*m_failure);
    if (m_storeFailure)
        return tl::make_unexpected(*m_storeFailure);
    for (Item& item : m_items) {
        if (item.collection == QLatin1String(defaultCollection) && item.attributes == attributes) {
            item.label = label;
            item.secret = secret.toByteArray();
            return item.id;
        }
    }
    Item item { QString::number(m_nextId++), QString::fromLatin1(defaultCollection), attributes,
        label, secret.toByteArray() };
    m_items.append(item);
    return item.id;
}

tl::expected<int, SecretStore::Error> FakeSecretStore::remove(
    const Attributes& attributes, const QString& keep)
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        return tl::make_unexpected(*m_failure);
    const qsizetype removed = m_items.removeIf([&](const Item& item) {
        return item.attributes == attributes && (keep.isEmpty() || item.id != keep);
    });
    return int(removed);
}

QString FakeSecretStore::addItem(const QString& collection, const Attributes& attributes,
    const QByteArray& secret, const QString& label)
{
    std::lock_guard lock(m_mutex);
    Item item { QString::number(m_nextId++), collection, attributes, label, secret };
    m_items.append(item);
    return item.id;
}

QList<FakeSecretStore::Item> FakeSecretStore::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

void FakeSecretStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

void FakeSecretStore::failWith(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(error);
}

void FakeSecretStore::failStoresWith(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_storeFailure = std::move(error);
}

} // namespace lumavert
