#pragma once

#include "platform/SecretStore.h"

#include <QList>

#include <mutex>
#include <optional>

namespace lumavert {

// A keyring in memory with named collections, the first of which is the default one.
class FakeSecretStore : public SecretStore
{
public:
    struct Item
    {
        QString id;
        QString collection;
        Attributes attributes;
        QString label;
        QByteArray secret;
    };

    FakeSecretStore();

    tl::expected<std::optional<SecretBytes>, Error> lookup(const Attributes& attributes) override;
    tl::expected<QString, Error> store(
        const Attributes& attributes, const QString& label, QByteArrayView secret) override;
    tl::expected<int, Error> remove(
        const Attributes& attributes, const QString& keep = {}) override;

    // Puts an item straight into a collection, as another program or an older version would.
    QString addItem(const QString& collection, const Attributes& attributes,
        const QByteArray& secret, const QString& label = {});
    QList<Item> items() const;
    void clear();

    // Makes every following call fail with this error, until cleared with nothing.
    void failWith(std::optional<Error> error);
    // Makes only store() fail.
    void failStoresWith(std::optional<Error> error);

    static constexpr const char* defaultCollection = "login";

private:
    mutable std::mutex m_mutex;
    QList<Item> m_items;
    quint64 m_nextId = 1;
    std::optional<Error> m_failure;
    std::optional<Error> m_storeFailure;
};

} // namespace lumavert
