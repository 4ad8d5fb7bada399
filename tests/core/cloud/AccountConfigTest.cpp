#include "core/cloud/AccountConfig.h"

#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QUrl kDefault(QStringLiteral("https://edge.example.org"));

class AccountConfigTest : public ::testing::Test
{
protected:
    AccountConfigTest() { test::freshDefaults(); }

    void write(const QString& name, const QByteArray& contents)
    {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    std::optional<AccountConfig> load(const QString& bundle = QStringLiteral("ai.lumavert.app"))
    {
        return AccountConfig::load(folder.path(), bundle, kDefault);
    }

    QTemporaryDir folder;
};

TEST_F(AccountConfigTest, NeedsANonEmptyIdentityToolkitKey)
{
    EXPECT_EQ(load(), std::nullopt);
    for (const QByteArray& google :
        { QByteArray(R"({"API_KEY":""})"), QByteArray(R"({"API_KEY":3})"),
            QByteArray(R"({"BUNDLE_ID":"x"})"), QByteArray("[]"), QByteArray("{broken") }) {
        write(QStringLiteral("GoogleService-Info.json"), google);
        EXPECT_EQ(load(), std::nullopt) << google.constData();
    }
}

TEST_F(AccountConfigTest, TakesTheBundleIdentifierFromTheFileThenTheApplication)
{
    write(QStringLiteral("GoogleService-Info.json"), R"({"API_KEY":"k","BUNDLE_ID":"ai.file"})");
    EXPECT_EQ(load(), (AccountConfig { QStringLiteral("k"), QStringLiteral("ai.file"), kDefault }));
    write(QStringLiteral("GoogleService-Info.json"), R"({"API_KEY":"k","BUNDLE_ID":7})");
    EXPECT_EQ(load()->bundleID, QStringLiteral("ai.lumavert.app"));
    EXPECT_EQ(load(QString())->bundleID, QStringLiteral("ai.lumavert.mac"));
}

TEST_F(AccountConfigTest, EdgeAddressMustBeHttpsOrLoopback)
{
    write(QStringLiteral("GoogleService-Info.json"), R"({"API_KEY":"k"})");
    struct Case
    {
        QByteArray account;
        QUrl expected;
    };
    const Case cases[] = {
        { R"({"EdgeURL":"https://edge.lumavert.example/base"})",
            QUrl(QStringLiteral("https://edge.lumavert.example/base")) },
        { R"({"EdgeURL":"http://127.0.0.1:8080"})", QUrl(QStringLiteral("http://127.0.0.1:8080")) },
        // A bearer token would travel in the clear.
        { R"({"EdgeURL":"http://edge.lumavert.example"})", kDefault },
        { R"({"EdgeURL":"not a url"})", kDefault },
        { R"({"EdgeURL":5})", kDefault },
        { "{}", kDefault },
    };
    for (const Case& c : cases) {
        write(QStringLiteral("LumavertAccount.json"), c.account);
        EXPECT_EQ(load()->edgeURL, c.expected) << c.account.constData();
    }
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("LumavertAccount.json")));
    EXPECT_EQ(load()->edgeURL, kDefault);
}

TEST_F(AccountConfigTest, OverrideSettingWinsWhenItIsSafe)
{
    write(QStringLiteral("GoogleService-Info.json"), R"({"API_KEY":"k"})");
    write(QStringLiteral("LumavertAccount.json"), R"({"EdgeURL":"https://edge.lumavert.example"})");
    const auto defaults = UserDefaults::standard();
    defaults->set(
        QString::fromLatin1(AccountConfig::overrideKey), QStringLiteral("http://localhost:9000"));
    EXPECT_EQ(load()->edgeURL, QUrl(QStringLiteral("http://localhost:9000")));
    defaults->set(
        QString::fromLatin1(AccountConfig::overrideKey), QStringLiteral("http://10.0.0.2:9000"));
    EXPECT_EQ(load()->edgeURL, QUrl(QStringLiteral("https://edge.lumavert.example")));
}

} // namespace
} // namespace lumavert
