#include "core/cloud/KeychainTokenStore.h"

#include "platform/fake/FakeSecretStore.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const SecretStore::Attributes kAttributes { { QStringLiteral("service"),
                                                QStringLiteral("svc.account") },
    { QStringLiteral("account"), QStringLiteral("edge-tokens") } };

class KeychainTokenStoreTest : public ::testing::Test
{
protected:
    KeychainTokenStoreTest() { SecretStore::install(keyring); }
    ~KeychainTokenStoreTest() override { SecretStore::install(nullptr); }

    std::shared_ptr<FakeSecretStore> keyring = std::make_shared<FakeSecretStore>();
    KeychainTokenStore store { QStringLiteral("svc.account") };
};

const TokenPair kPair { QStringLiteral("u1"), QStringLiteral("acc"), QStringLiteral("ref"),
    QDateTime(QDate(2027, 5, 1), QTime(12, 0, 0, 250), Qt::UTC), QStringLiteral("a@b.c") };

TEST_F(KeychainTokenStoreTest, SavesOneItemAndReadsItBack)
{
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_TRUE(store.save(kPair));
    EXPECT_TRUE(store.save(
        TokenPair { QStringLiteral("u2"), QStringLiteral("a2"), QStringLiteral("r2"), {}, {} }));
    const auto items = keyring->items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].attributes, kAttributes);
    EXPECT_EQ(store.load()->userID, QStringLiteral("u2"));

    EXPECT_TRUE(store.save(std::nullopt));
    EXPECT_TRUE(keyring->items().isEmpty());
    EXPECT_TRUE(store.save(std::nullopt));
}

TEST_F(KeychainTokenStoreTest, DatesAreSecondsSince2001)
{
    ASSERT_TRUE(store.save(kPair));
    const QJsonObject stored = QJsonDocument::fromJson(keyring->items().at(0).secret).object();
    // 2027-05-01 12:00:00.25 UTC is 830865600.25 s after 2001-01-01.
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("accessExpires")).toDouble(), 830865600.25);
    EXPECT_EQ(store.load(), kPair);
}

TEST_F(KeychainTokenStoreTest, ReadsWhatItCanAndNothingElse)
{
    struct Case
    {
        const char* json;
        std::optional<TokenPair> expected;
    };
    const TokenPair bare { QStringLiteral("u"), QStringLiteral("a"), QStringLiteral("r"), {}, {} };
    const Case cases[] = {
        { R"({"userID":"u","access":"a","refresh":"r"})", bare },
        { R"({"userID":"u","access":"a","refresh":"r","accessExpires":null,"email":null})", bare },
        { R"({"userID":"u","access":"a"})", std::nullopt },
        { R"({"userID":"u","access":"a","refresh":5})", std::nullopt },
        { R"({"userID":"u","access":"a","refresh":"r","accessExpires":"soon"})", std::nullopt },
        { R"([1])", std::nullopt },
        { "not json", std::nullopt },
    };
    for (const Case& c : cases) {
        keyring->clear();
        keyring->addItem(
            QString::fromLatin1(FakeSecretStore::defaultCollection), kAttributes, c.json);
        EXPECT_EQ(store.load(), c.expected) << c.json;
    }
}

TEST_F(KeychainTokenStoreTest, StoresUnderDifferentServicesAreIndependent)
{
    KeychainTokenStore other(QStringLiteral("other.account"));
    ASSERT_TRUE(store.save(kPair));
    EXPECT_EQ(other.load(), std::nullopt);
    ASSERT_TRUE(other.save(
        TokenPair { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), {}, {} }));
    EXPECT_EQ(store.load(), kPair);
    EXPECT_TRUE(other.save(std::nullopt));
    EXPECT_EQ(store.load(), kPair);
}

TEST_F(KeychainTokenStoreTest, AFailedSaveLeavesNoStalePair)
{
    ASSERT_TRUE(store.save(kPair));
    keyring->failStoresWith(
        SecretStore::Error { SecretStore::Error::Kind::failed, QStringLiteral("locked") });
    EXPECT_FALSE(store.save(
        TokenPair { QStringLiteral("u2"), QStringLiteral("a2"), QStringLiteral("r2"), {}, {} }));
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST_F(KeychainTokenStoreTest, WithoutAKeyringNothingLoads)
{
    SecretStore::install(nullptr);
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_FALSE(store.save(kPair));
}

TEST(KeychainTokenStoreServiceTest, IsTheApplicationIdentifierWithAccount)
{
    EXPECT_EQ(KeychainTokenStore::serviceFor(QStringLiteral("ai.lumavert.mac.dev")),
        QStringLiteral("ai.lumavert.mac.dev.account"));
    EXPECT_EQ(KeychainTokenStore::serviceFor({}), QStringLiteral("ai.lumavert.mac.account"));
}

} // namespace
} // namespace lumavert
