#include "core/foundation/LegacyIdentityMigration.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/KeychainStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class LegacyMigrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        secrets = std::make_shared<FakeSecretStore>();
        SecretStore::install(secrets);
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir(AppIdentity::dataRoot()).removeRecursively();
        QDir(base + "/Old App").removeRecursively();
        QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*.info=true"));
    }
    void TearDown() override
    {
        QLoggingCategory::setFilterRules(QString());
        SecretStore::install(nullptr);
        QDir(base + "/Old App").removeRecursively();
    }

    static LegacyMigration::Identity identity()
    {
        return { "com.example.oldapp", "com.example.oldapp", "Old App", "didMigrateFromOldApp",
            std::nullopt };
    }
    static SecretStore::Attributes olderItem()
    {
        return { { "service", "com.example.oldapp" }, { "account", "gemini-api-key" } };
    }

    std::shared_ptr<FakeSecretStore> secrets;
    QString base;
};

TEST_F(LegacyMigrationTest, ShippedTableIsEmptyAndDoesNothing)
{
    EXPECT_TRUE(LegacyMigration::identities().empty());
    test::LogLines log;
    LegacyMigration::run();
    EXPECT_TRUE(UserDefaults::standard()->storedValues().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(LegacyMigrationTest, OlderFolderBecomesTheDataRootOnlyWhenThereIsNone)
{
    ASSERT_TRUE(QDir().mkpath(base + "/Old App/recordings"));
    {
        QFile marker(base + "/Old App/history.sqlite");
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    test::LogLines log;
    LegacyMigration::run({ identity() });
    EXPECT_TRUE(QFile::exists(AppIdentity::dataRoot() + "/history.sqlite"));
    EXPECT_FALSE(QDir(base + "/Old App").exists());
    EXPECT_TRUE(log.lines().contains("LegacyMigration: moved Application Support folder"));
    EXPECT_TRUE(log.lines().contains("LegacyMigration: completed from com.example.oldapp"));
    EXPECT_EQ(UserDefaults::standard()->boolean("didMigrateFromOldApp"), true);

    // With a data root present nothing is moved or merged.
    test::freshDefaults();
    ASSERT_TRUE(QDir().mkpath(base + "/Old App"));
    {
        QFile other(base + "/Old App/other.json");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    LegacyMigration::run({ identity() });
    EXPECT_TRUE(QFile::exists(base + "/Old App/other.json"));
    EXPECT_FALSE(QFile::exists(AppIdentity::dataRoot() + "/other.json"));
}

TEST_F(LegacyMigrationTest, DefaultsAreCopiedWithoutOverwriting)
{
    auto current = UserDefaults::standard();
    current->set("A", QString("current"));
    auto older = UserDefaults::suite("com.example.oldapp");
    older->set("A", QString("old"));
    older->set("B", true);

    test::LogLines log;
    LegacyMigration::run({ identity() });
    EXPECT_EQ(current->string("A"), "current");
    EXPECT_EQ(current->boolean("B"), true);
    EXPECT_TRUE(log.lines().contains("LegacyMigration: moved 1 defaults key(s)"));
    EXPECT_EQ(UserDefaults::persistentDomain("com.example.oldapp"), std::nullopt);
}

TEST_F(LegacyMigrationTest, OnlyTheListedDefaultsKeysAreCopied)
{
    auto older = UserDefaults::suite("com.example.oldapp");
    older->set("A", QString("a"));
    older->set("B", QString("b"));
    auto listed = identity();
    listed.defaultsKeys = QStringList { "A" };
    LegacyMigration::run({ listed });
    auto current = UserDefaults::standard();
    EXPECT_EQ(current->string("A"), "a");
    EXPECT_EQ(current->object("B"), std::nullopt);
}

TEST_F(LegacyMigrationTest, OlderKeyIsRehomedOnlyWhenThereIsNoCurrentOne)
{
    secrets->addItem("login", olderItem(), "old-key");
    LegacyMigration::run({ identity() });
    EXPECT_EQ(KeychainStore::apiKey(), "old-key");
    EXPECT_EQ(secrets->lookup(olderItem()).value(), std::nullopt);

    test::freshDefaults();
    secrets->addItem("login", olderItem(), "older-key");
    LegacyMigration::run({ identity() });
    EXPECT_EQ(KeychainStore::apiKey(), "old-key");
    EXPECT_EQ(secrets->lookup(olderItem()).value(), QByteArray("older-key"));
}

TEST_F(LegacyMigrationTest, FailedSaveLeavesTheOlderKey)
{
    secrets->addItem("login", olderItem(), "old-key");
    secrets->failStoresWith(SecretStore::Error { SecretStore::Error::Kind::failed, "refused" });
    LegacyMigration::run({ identity() });
    secrets->failStoresWith(std::nullopt);
    EXPECT_EQ(secrets->lookup(olderItem()).value(), QByteArray("old-key"));
    EXPECT_EQ(UserDefaults::standard()->boolean("didMigrateFromOldApp"), true);
}

TEST_F(LegacyMigrationTest, MigratedIdentityIsSkipped)
{
    UserDefaults::standard()->set("didMigrateFromOldApp", true);
    UserDefaults::suite("com.example.oldapp")->set("A", QString("a"));
    secrets->addItem("login", olderItem(), "old-key");
    test::LogLines log;
    LegacyMigration::run({ identity() });
    EXPECT_EQ(UserDefaults::standard()->object("A"), std::nullopt);
    EXPECT_EQ(KeychainStore::apiKey(), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
} // namespace lumavert
