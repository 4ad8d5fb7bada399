#include "platform/linux/LibsecretSecretStore.h"
#include "core/foundation/KeychainStore.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumavert {
namespace {

// Runs against the session's real Secret Service (scripts/desktop-session starts gnome-keyring).
class LibsecretSecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus";
        store = std::make_shared<LibsecretSecretStore>();
        // Attributes of this run only, so nothing of another run or of the user matches.
        attributes = {
            { "service", "ai.lumavert.test." + QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "account", "gemini-api-key" }
        };
    }
    void TearDown() override
    {
        if (store)
            store->remove(attributes);
        SecretStore::install(nullptr);
    }

    std::shared_ptr<LibsecretSecretStore> store;
    SecretStore::Attributes attributes;
};

TEST_F(LibsecretSecretStoreTest, StoreReplacesLookupFindsRemoveKeepsTheNamedItem)
{
    auto none = store->lookup(attributes);
    ASSERT_TRUE(none.has_value()) << none.error().message.toStdString();
    EXPECT_EQ(*none, std::nullopt);

    auto first = store->store(attributes, "test item", "one");
    ASSERT_TRUE(first.has_value()) << first.error().message.toStdString();
    auto second = store->store(attributes, "test item", QByteArray("two\0bytes", 9));
    ASSERT_TRUE(second.has_value()) << second.error().message.toStdString();
    EXPECT_EQ(*second, *first) << "an item with the same attributes is replaced";
    EXPECT_EQ(store->lookup(attributes).value(), QByteArray("two\0bytes", 9));

    // An item with more attributes is not ours and survives.
    auto wider = attributes;
    wider.insert("extra", "1");
    ASSERT_TRUE(store->store(wider, "wider", "other").has_value());

    EXPECT_EQ(store->remove(attributes, *second).value(), 0);
    EXPECT_EQ(store->lookup(attributes).value(), QByteArray("two\0bytes", 9));
    EXPECT_EQ(store->remove(attributes).value(), 1);
    EXPECT_EQ(store->lookup(attributes).value(), std::nullopt);
    EXPECT_EQ(store->lookup(wider).value(), QByteArray("other"));
    EXPECT_EQ(store->remove(wider).value(), 1);
}

TEST_F(LibsecretSecretStoreTest, KeychainStoreSavesReplacesAndDeletes)
{
    SecretStore::install(store);
    const SecretStore::Attributes real { { "service", KeychainStore::service() },
        { "account", "gemini-api-key" } };
    // Whatever key the session's keyring holds is put back afterwards.
    const auto previous = store->lookup(real);
    ASSERT_TRUE(previous.has_value()) << previous.error().message.toStdString();
    store->remove(real);

    ASSERT_TRUE(KeychainStore::save("first-key"));
    ASSERT_TRUE(KeychainStore::save("second-key"));
    EXPECT_EQ(KeychainStore::apiKey(), "second-key");
    EXPECT_TRUE(KeychainStore::deleteKey(false));
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
    EXPECT_FALSE(KeychainStore::deleteKey(false));

    if (*previous)
        store->store(real, QString::fromUtf8(KeychainStore::label), **previous);
}

} // namespace
} // namespace lumavert
