#include "app/settings/AdvancedOverrides.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class AdvancedOverridesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }
};

TEST_F(AdvancedOverridesTest, EndpointWarningAllowsHttpsAndLoopbackHttpOnly)
{
    const QString invalid
        = QStringLiteral("Not a valid http(s) URL — the default endpoint is being used.");
    const QString plain = QStringLiteral(
        "Plain http is allowed only for this computer (localhost) — the default endpoint is being "
        "used.");
    const std::vector<std::pair<QString, QString>> cases {
        { "", "" },
        { "   \n", "" },
        { "https://proxy.example.com", "" },
        { " HTTPS://proxy.example.com/ ", "" },
        { "http://127.0.0.1:8080/", "" },
        { "http://localhost:9000", "" },
        { "http://[::1]:9000", "" },
        { "http://proxy.example.com", plain },
        { "ftp://proxy.example.com", invalid },
        { "proxy.example.com", invalid },
        { "https://", invalid },
    };
    for (const auto& [text, warning] : cases)
        EXPECT_EQ(AdvancedOverrides::endpointWarning(text), warning) << text.toStdString();
}

TEST_F(AdvancedOverridesTest, EditsStoreTrimmedTextAndBlankRemovesTheOverride)
{
    AdvancedOverrides overrides;
    EXPECT_FALSE(overrides.expanded());
    overrides.setTranscribeModel(QStringLiteral("  gemini-next "));
    EXPECT_EQ(overrides.transcribeModel(), QStringLiteral("  gemini-next "));
    EXPECT_EQ(SettingsStore().transcribeModelOverride(), QStringLiteral("gemini-next"));
    EXPECT_EQ(overrides.activeModel(), QStringLiteral("gemini-next"));

    overrides.setTranscribeModel(QString());
    EXPECT_FALSE(SettingsStore().transcribeModelOverride());
    EXPECT_EQ(overrides.activeModel(), QStringLiteral("gemini-3.5-transcribe"));

    overrides.setCleanupModel(QStringLiteral("gemini-tidy"));
    EXPECT_EQ(SettingsStore().cleanupModelOverride(), QStringLiteral("gemini-tidy"));

    // An unusable endpoint is stored as typed (trimmed); requests keep the default.
    overrides.setEndpoint(QStringLiteral(" ftp://proxy.example.com "));
    EXPECT_EQ(SettingsStore().endpointOverride(), QStringLiteral("ftp://proxy.example.com"));
    EXPECT_FALSE(overrides.endpointWarning().isEmpty());
    EXPECT_EQ(SettingsStore().geminiConfig().endpoint, QUrl(overrides.defaultEndpoint()));
    overrides.setEndpoint(QStringLiteral("   "));
    EXPECT_FALSE(SettingsStore().endpointOverride());
    EXPECT_TRUE(overrides.endpointWarning().isEmpty());

    // With an override stored, the block opens by itself next time.
    EXPECT_TRUE(AdvancedOverrides().expanded());
}

TEST_F(AdvancedOverridesTest, OpensWhereAskedAndPreviewNeverStores)
{
    EXPECT_TRUE(AdvancedOverrides(false, true).expanded());
    AdvancedOverrides preview(true);
    preview.setEndpoint(QStringLiteral("https://proxy.example.com"));
    preview.setTranscribeModel(QStringLiteral("x"));
    EXPECT_EQ(preview.endpoint(), QStringLiteral("https://proxy.example.com"));
    EXPECT_FALSE(SettingsStore().endpointOverride());
    EXPECT_FALSE(SettingsStore().transcribeModelOverride());
}

} // namespace
} // namespace lumavert
