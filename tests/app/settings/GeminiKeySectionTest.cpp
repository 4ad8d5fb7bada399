#include "app/settings/GeminiKeySection.h"
#include "app/settings/SettingsValues.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::FakeGeminiServer;
using test::spinUntil;
using Answer = FakeGeminiServer::Answer;
using S = SettingsKeyStatus;

const QString kOldKey = QStringLiteral("AIzaOLD-key-000000000000000abc");
const QString kNewKey = QStringLiteral("AIzaNEW-key-111111111111111xyz");
const QByteArray kCheck = "/v1beta/models";

TEST(SettingsValuesTest, MaskShowsOnlyTheEndsOfALongKey)
{
    const QString bullets(12, QChar(0x2022));
    struct Case
    {
        QString key;
        QString shown;
    };
    const std::vector<Case> cases {
        { "", bullets },
        { "abcdefghij", bullets },
        { "abcdefghijk", "abcd" + bullets + "ijk" },
        { QString(40, 'k') + "END", "kkkk" + bullets + "END" },
        // Characters as a person counts them: a flag is one.
        { QStringLiteral("\U0001F1EB\U0001F1F7bcdefghij"), bullets },
        { QStringLiteral("\U0001F1EB\U0001F1F7bcdefghijk\U0001F1EB\U0001F1F7"),
            QStringLiteral("\U0001F1EB\U0001F1F7bcd") + bullets + "jk\U0001F1EB\U0001F1F7" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsValues::mask(c.key), c.shown) << c.key.toStdString();
    EXPECT_EQ(SettingsValues::mask(QString(40, 'x')).size(), 19);
}

class GeminiKeySectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        secrets = std::make_shared<FakeSecretStore>();
        SecretStore::install(secrets);
        SettingsStore().setEndpointOverride(server.endpoint().toString());
    }
    void TearDown() override
    {
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    static S settle(GeminiKeySection& section)
    {
        spinUntil([&] { return section.keyStatus() != S::validating; });
        return section.keyStatus();
    }

    FakeGeminiServer server;
    std::shared_ptr<FakeSecretStore> secrets;
};

TEST_F(GeminiKeySectionTest, SaveChecksTheTypedKeyAndKeepsItUnlessGoogleRejectsIt)
{
    struct Case
    {
        const char* name;
        bool oldKeyStored;
        int status;
        bool keyringRefuses;
        S expected;
        QString keptKey; // empty: none
        QString sentence;
    };
    const std::vector<Case> cases {
        { "valid", false, 200, false, S::valid, kNewKey, "Connected · gemini-3.5-transcribe" },
        { "offline", false, 503, false, S::savedOffline, kNewKey,
            "You're offline. Key saved; we'll check it later." },
        { "rejected, none kept", false, 400, false, S::invalid, "",
            "That key didn't work. Copy it again." },
        { "rejected, old kept", true, 400, false, S::invalid, kOldKey,
            "That key didn't work. Your old key still works." },
        { "keyring refuses", true, 200, true, S::saveFailed, kOldKey,
            "The key works but wasn't saved. Try again." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        secrets->clear();
        if (c.oldKeyStored) {
            ASSERT_TRUE(KeychainStore::save(kOldKey));
        }
        secrets->failStoresWith(c.keyringRefuses
                ? std::optional(SecretStore::Error { SecretStore::Error::Kind::failed, "locked" })
                : std::nullopt);
        GeminiKeySection section;
        server.enqueue(kCheck, Answer::json(c.status, "{\"error\":{\"message\":\"no\"}}"));
        section.setApiKeyDraft(QStringLiteral(" \n") + kNewKey + QStringLiteral("  "));
        EXPECT_FALSE(section.showsTest());
        section.saveKey();
        EXPECT_EQ(section.keyStatus(), S::validating);
        EXPECT_FALSE(section.actionEnabled());
        EXPECT_EQ(settle(section), c.expected);
        secrets->failStoresWith(std::nullopt);

        EXPECT_EQ(server.requests(kCheck).last().header("x-goog-api-key"), kNewKey.toUtf8());
        EXPECT_TRUE(KeychainStore::apiKey().value_or(SecretBytes()) == c.keptKey);
        // Checked, the typed key is not held on to, whatever came of it.
        EXPECT_TRUE(section.apiKeyDraft().isEmpty());
        EXPECT_EQ(section.sentence(), c.sentence);
        EXPECT_EQ(section.maskedKey(),
            c.keptKey.isEmpty() ? std::nullopt : std::optional(SettingsValues::mask(c.keptKey)));
    }
}

TEST_F(GeminiKeySectionTest, TestChecksTheKeptKeyAndNeverTouchesTheKeyring)
{
    const std::vector<std::pair<int, S>> cases { { 200, S::valid }, { 403, S::storedRejected },
        { 500, S::unreachable } };
    ASSERT_TRUE(KeychainStore::save(kOldKey));
    for (const auto& [status, expected] : cases) {
        GeminiKeySection section;
        ASSERT_EQ(section.keyStatus(), S::stored);
        ASSERT_TRUE(section.showsTest());
        server.enqueue(kCheck, Answer::json(status, "{}"));
        section.act();
        EXPECT_EQ(settle(section), expected) << status;
        EXPECT_EQ(server.requests(kCheck).last().header("x-goog-api-key"), kOldKey.toUtf8());
        EXPECT_EQ(KeychainStore::apiKey(), kOldKey);
    }

    // A key removed elsewhere: nothing to test.
    GeminiKeySection section;
    KeychainStore::deleteKey(false);
    const auto asked = server.requests().size();
    section.testKey();
    EXPECT_EQ(section.keyStatus(), S::missing);
    EXPECT_FALSE(section.hasStoredKey());
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(GeminiKeySectionTest, ButtonFollowsTheDraftAndTheKeptKey)
{
    GeminiKeySection section;
    struct Case
    {
        QString draft;
        bool stored;
        bool showsTest;
        bool enabled;
    };
    const std::vector<Case> cases {
        { "", false, false, false },
        { " \n\t", false, false, false },
        { "k", false, false, true },
        { "", true, true, true },
        { "  ", true, true, true },
        { "k", true, false, true },
    };
    for (const Case& c : cases) {
        if (c.stored)
            KeychainStore::save(kOldKey);
        else
            KeychainStore::deleteKey(true);
        section.setApiKeyDraft(c.draft);
        EXPECT_EQ(section.showsTest(), c.showsTest) << c.draft.toStdString() << c.stored;
        EXPECT_EQ(section.actionEnabled(), c.enabled) << c.draft.toStdString() << c.stored;
    }
    // Only spaces: Save does nothing at all.
    KeychainStore::deleteKey(true);
    section.setApiKeyDraft(QStringLiteral("   "));
    section.saveKey();
    EXPECT_EQ(section.keyStatus(), S::missing);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GeminiKeySectionTest, RemoveEndsMissingAndAKeyringChangeMovesOnlyRestingStates)
{
    ASSERT_TRUE(KeychainStore::save(kOldKey));
    GeminiKeySection section;
    section.setApiKeyDraft(QStringLiteral("typed"));
    section.removeKey();
    EXPECT_EQ(section.keyStatus(), S::missing);
    EXPECT_EQ(section.sentence(), QStringLiteral("Add a key to start dictating."));
    EXPECT_TRUE(section.apiKeyDraft().isEmpty());
    EXPECT_FALSE(section.hasStoredKey());
    EXPECT_FALSE(KeychainStore::apiKey());

    // Saved elsewhere: missing becomes stored.
    KeychainStore::save(kOldKey);
    EXPECT_EQ(section.keyStatus(), S::stored);
    EXPECT_EQ(section.maskedKey(), SettingsValues::mask(kOldKey));

    // A verdict stays while the mask follows the keyring.
    server.enqueue(kCheck, Answer::json(200, "{}"));
    section.testKey();
    ASSERT_EQ(settle(section), S::valid);
    KeychainStore::save(kNewKey);
    EXPECT_EQ(section.keyStatus(), S::valid);
    EXPECT_EQ(section.maskedKey(), SettingsValues::mask(kNewKey));

    // Removing again always ends missing, even with nothing to remove.
    section.removeKey();
    section.removeKey();
    EXPECT_EQ(section.keyStatus(), S::missing);
}

TEST_F(GeminiKeySectionTest, ValidLineNamesTheTranscriptionModelInEffect)
{
    server.enqueue(kCheck, Answer::json(200, "{}"));
    GeminiKeySection section;
    section.setApiKeyDraft(kNewKey);
    section.saveKey();
    ASSERT_EQ(settle(section), S::valid);
    SettingsStore().setTranscribeModelOverride(QStringLiteral("gemini-custom"));
    EXPECT_EQ(section.sentence(), QStringLiteral("Connected · gemini-custom"));
}

TEST_F(GeminiKeySectionTest, PreviewNeverActs)
{
    ASSERT_TRUE(KeychainStore::save(kOldKey));
    GeminiKeySection preview(true);
    preview.setApiKeyDraft(kNewKey);
    preview.saveKey();
    preview.setApiKeyDraft({});
    preview.testKey();
    preview.removeKey();
    EXPECT_EQ(preview.keyStatus(), S::stored);
    EXPECT_EQ(KeychainStore::apiKey(), kOldKey);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace lumavert
