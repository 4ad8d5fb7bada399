#include "app/settings/GeminiKeySection.h"
#include "app/settings/SettingsModule.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkProxy>
#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The Gemini group in its resting states, light and dark, with no QML warning. With
// LUMAVERT_SCREENSHOT_DIR set, each is saved there for a person to look at.
class GeminiKeyGroupViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SecretStore::install(std::make_shared<FakeSecretStore>());
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    QQuickItem* load(QmlHarness& harness, GeminiKeySection& section)
    {
        SettingsModule::prepare(harness.engine());
        harness.engine().rootContext()->setContextProperty(QStringLiteral("keySection"), &section);
        return harness.load("import QtQuick\nimport Lumavert.Settings\n"
                            "GeminiKeyGroup { width: 520; section: keySection }\n");
    }
};

TEST_F(GeminiKeyGroupViewTest, StoredAndMissingKeysDrawLightAndDark)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const bool stored : { false, true }) {
            SCOPED_TRACE(stored ? "stored" : "missing");
            if (stored)
                KeychainStore::save(QStringLiteral("AIzaSyD-0123456789-abcdefXYZ"));
            else
                KeychainStore::deleteKey(false);
            GeminiKeySection section(true);
            auto harness = makeHarness(QSize(560, 200));
            ASSERT_TRUE(load(harness, section));
            EXPECT_EQ(harness.find(QStringLiteral("test")) != nullptr, stored);
            EXPECT_EQ(harness.find(QStringLiteral("save")) != nullptr, !stored);
            EXPECT_EQ(harness.find(QStringLiteral("removeKey"))->isVisible(), stored);
            EXPECT_EQ(harness.find(QStringLiteral("sentence"))->property("text").toString(),
                stored ? QStringLiteral("Saved in your keyring.")
                       : QStringLiteral("Add a key to start dictating."));
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                harness.grab().save(QDir(shots).filePath(
                    QStringLiteral("settings-gemini-%1-%2.png")
                        .arg(stored ? "stored" : "missing", AppearanceModes::rawValue(mode))));
            }
        }
    }
}

TEST_F(GeminiKeyGroupViewTest, TypingTurnsTestIntoSave)
{
    KeychainStore::save(QStringLiteral("AIzaSyD-0123456789-abcdefXYZ"));
    GeminiKeySection section(true);
    auto harness = makeHarness(QSize(560, 200));
    ASSERT_TRUE(load(harness, section));
    ASSERT_TRUE(harness.find(QStringLiteral("test")));
    section.setApiKeyDraft(QStringLiteral("k"));
    // The Loader's old button goes at the next deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("test")));
    EXPECT_TRUE(harness.find(QStringLiteral("save")));
    EXPECT_FALSE(harness.find(QStringLiteral("placeholder"))->isVisible());
}

// What was typed leaves the field once the key is checked, kept or refused.
TEST_F(GeminiKeyGroupViewTest, ACheckedKeyLeavesTheFieldEmpty)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    test::FakeGeminiServer server;
    SettingsStore().setEndpointOverride(server.endpoint().toString());
    const QString typed = QStringLiteral("AIzaTyped-0123456789");
    for (const int status : { 200, 400 }) {
        SCOPED_TRACE(status);
        GeminiKeySection section;
        auto harness = makeHarness(QSize(560, 200));
        ASSERT_TRUE(load(harness, section));
        auto* field = harness.find(QStringLiteral("keyField"));
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        for (const QChar c : typed)
            QTest::keyClick(&harness.window(), c.toLatin1());
        ASSERT_EQ(field->property("text").toString(), typed);
        server.enqueue("/v1beta/models",
            test::FakeGeminiServer::Answer::json(status, "{\"error\":{\"message\":\"no\"}}"));
        QTest::keyClick(&harness.window(), Qt::Key_Return);
        ASSERT_TRUE(
            test::spinUntil([&] { return section.keyStatus() != SettingsKeyStatus::validating; }));
        harness.settle();
        EXPECT_TRUE(field->property("text").toString().isEmpty());
        EXPECT_TRUE(section.apiKeyDraft().isEmpty());
    }
}

} // namespace
} // namespace lumavert
