#include "app/settings/SettingsModule.h"
#include "app/settings/VoiceNoteDefaultModel.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/TranscriptFiles.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeDefaultAppRegistry.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QString opus = QStringLiteral("audio/x-opus+ogg");
const QString ogg = QStringLiteral("audio/ogg");
const QString us = QStringLiteral("ai.lumavert.mac.desktop");
const QString player = QStringLiteral("org.gnome.Totem.desktop");

// The row "Open voice notes with Lumavert" over a fake desktop and keyring, offscreen.
class VoiceNoteDefaultViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        registry = std::make_shared<FakeDefaultAppRegistry>();
        registry->typesByExtension = { { QStringLiteral("opus"), opus },
            { QStringLiteral("ogg"), ogg }, { QStringLiteral("oga"), ogg } };
        registry->installed
            = { { us, QStringLiteral("Lumavert") }, { player, QStringLiteral("Videos") } };
        registry->defaults = { { opus, player }, { ogg, player } };
        DefaultAppRegistry::install(registry);
        secrets = std::make_shared<FakeSecretStore>();
        SecretStore::install(secrets);
    }
    void TearDown() override
    {
        DefaultAppRegistry::install(nullptr);
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    QQuickItem* load(QmlHarness& harness)
    {
        SettingsModule::prepare(harness.engine());
        return harness.load("import QtQuick\nimport Lumavert.Settings\nimport Lumavert.Ui\n"
                            "Rectangle { width: 560; height: 64; color: Tokens.surface\n"
                            "  SettingsRow { objectName: \"row\"; width: parent.width\n"
                            "    anchors.verticalCenter: parent.verticalCenter\n"
                            "    title: \"Open voice notes with Lumavert\"\n"
                            "    subtitle: \"WhatsApp and Telegram voice notes.\"\n"
                            "    VoiceNoteDefaultControl { objectName: \"control\" } } }\n");
    }
    static QString label(QQuickItem* button) { return button->property("text").toString(); }

    std::shared_ptr<FakeDefaultAppRegistry> registry;
    std::shared_ptr<FakeSecretStore> secrets;
};

TEST_F(VoiceNoteDefaultViewTest, WithoutAKeyTheButtonWaits)
{
    auto harness = makeHarness(QSize(560, 64));
    ASSERT_TRUE(load(harness));
    auto* make = harness.find(QStringLiteral("voiceNoteMake"));
    ASSERT_NE(make, nullptr);
    EXPECT_TRUE(make->isVisible());
    EXPECT_FALSE(make->isEnabled());
    EXPECT_EQ(label(make), QStringLiteral("Make Lumavert the default"));
    auto* model = harness.find(QStringLiteral("control"))
                      ->property("model")
                      .value<VoiceNoteDefaultModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->makeHelp(),
        QStringLiteral("Add your Gemini key first: Lumavert needs it to read voice notes"));
    EXPECT_TRUE(harness.click(make));
    EXPECT_TRUE(registry->changes.empty());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(VoiceNoteDefaultViewTest, MakingShowsOnAndTheWayBack)
{
    ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-row-key")));
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        registry->defaults = { { opus, player }, { ogg, player } };
        auto harness = makeHarness(QSize(560, 64));
        ASSERT_TRUE(load(harness));
        const auto save = [&](const char* state) {
            if (shots.isEmpty())
                return;
            QDir().mkpath(shots);
            harness.grab().save(QDir(shots).filePath(
                QStringLiteral("voice-note-row-%1-%2.png")
                    .arg(QString::fromLatin1(state), AppearanceModes::rawValue(mode))));
        };
        auto* make = harness.find(QStringLiteral("voiceNoteMake"));
        auto* on = harness.find(QStringLiteral("voiceNoteOn"));
        auto* restore = harness.find(QStringLiteral("voiceNoteRestore"));
        ASSERT_TRUE(make && on && restore);
        EXPECT_TRUE(make->isEnabled());
        EXPECT_FALSE(on->isVisible());
        save("off");

        EXPECT_TRUE(harness.click(make));
        EXPECT_TRUE(TranscriptFiles::isVoiceNoteDefault());
        EXPECT_FALSE(make->isVisible());
        EXPECT_TRUE(on->isVisible());
        EXPECT_TRUE(restore->isVisible());
        EXPECT_EQ(label(restore), QStringLiteral("Use Videos Again"));
        save("on");

        EXPECT_TRUE(harness.click(restore));
        EXPECT_EQ(registry->defaultApplication(opus), player);
        EXPECT_TRUE(make->isVisible());
        EXPECT_FALSE(on->isVisible());
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    sharedStore().setAppearance(AppearanceMode::system);
}

// A type the desktop will not hand over leaves the button in place; an earlier opener that
// is gone leaves "On" and its button as they were.
TEST_F(VoiceNoteDefaultViewTest, PartialAndVanishedChangesShowWhatIsTrue)
{
    ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-row-key")));
    registry->refused = { ogg };
    auto harness = makeHarness(QSize(560, 64));
    ASSERT_TRUE(load(harness));
    auto* make = harness.find(QStringLiteral("voiceNoteMake"));
    EXPECT_TRUE(harness.click(make));
    EXPECT_TRUE(make->isVisible());
    EXPECT_TRUE(make->isEnabled());

    registry->refused.clear();
    EXPECT_TRUE(harness.click(make));
    auto* restore = harness.find(QStringLiteral("voiceNoteRestore"));
    ASSERT_TRUE(restore->isVisible());
    registry->installed.remove(player);
    EXPECT_TRUE(harness.click(restore));
    EXPECT_TRUE(harness.find(QStringLiteral("voiceNoteOn"))->isVisible());
    EXPECT_TRUE(restore->isVisible());
    EXPECT_EQ(label(restore), QStringLiteral("Use org.gnome.Totem Again"));
    EXPECT_TRUE(TranscriptFiles::isVoiceNoteDefault());

    // A change made elsewhere shows once the model reads again, as on activation.
    registry->defaults.insert(opus, player);
    harness.find(QStringLiteral("control"))
        ->property("model")
        .value<VoiceNoteDefaultModel*>()
        ->reread();
    harness.settle();
    EXPECT_TRUE(make->isVisible());
}

} // namespace
} // namespace lumavert
