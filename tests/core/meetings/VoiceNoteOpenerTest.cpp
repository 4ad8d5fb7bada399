#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/TranscriptFiles.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeDefaultAppRegistry.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/LogLines.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QString opus = QStringLiteral("audio/x-opus+ogg");
const QString ogg = QStringLiteral("audio/ogg");
const QString us = QStringLiteral("ai.lumavert.mac.desktop");
const QString player = QStringLiteral("org.gnome.Totem.desktop");

class VoiceNoteOpenerTest : public ::testing::Test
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
        DefaultAppRegistry::install(registry);
        notice = NotificationCenter::defaultCenter().observe(
            SettingsStore::settingChangedName(), [this](const QVariant& object) {
                if (object.toString() == TranscriptFiles::voiceNoteDefaultObject)
                    ++notices;
            });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().remove(notice);
        DefaultAppRegistry::install(nullptr);
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    }
    static std::optional<QString> stored()
    {
        return UserDefaults::standard()->string(TranscriptFiles::previousAppKey);
    }

    std::shared_ptr<FakeDefaultAppRegistry> registry;
    NotificationCenter::ObserverId notice = 0;
    int notices = 0;
};

TEST_F(VoiceNoteOpenerTest, TypesFollowTheExtensionsThenGenericOggEachOnce)
{
    struct Case
    {
        const char* name;
        QMap<QString, QString> byExtension;
        QSet<QString> other;
        QStringList types;
    };
    const QString vorbis = QStringLiteral("audio/x-vorbis+ogg");
    const std::vector<Case> cases {
        { "usual desktop", { { "opus", opus }, { "ogg", ogg }, { "oga", ogg } }, {},
            { opus, ogg } },
        { "every name sniffed as Opus", { { "opus", opus }, { "ogg", opus }, { "oga", opus } },
            { ogg }, { opus, ogg } },
        { "ogg as Vorbis", { { "opus", opus }, { "ogg", vorbis }, { "oga", ogg } }, {},
            { opus, vorbis, ogg } },
        { "opus unknown", { { "ogg", ogg } }, {}, { ogg } },
        { "generic Ogg unknown", { { "opus", opus } }, {}, { opus } },
        { "nothing known", {}, {}, {} },
    };
    for (const Case& c : cases) {
        registry->typesByExtension = c.byExtension;
        registry->otherTypes = c.other;
        EXPECT_EQ(TranscriptFiles::voiceNoteTypes(), c.types) << c.name;
    }
}

TEST_F(VoiceNoteOpenerTest, DefaultOnlyWhenEveryTypeOpensHere)
{
    EXPECT_FALSE(TranscriptFiles::isVoiceNoteDefault());
    registry->defaults = { { opus, us } };
    EXPECT_TRUE(TranscriptFiles::isDefaultOpener(opus));
    EXPECT_FALSE(TranscriptFiles::isDefaultOpener(ogg));
    EXPECT_FALSE(TranscriptFiles::isVoiceNoteDefault());
    registry->defaults.insert(ogg, us);
    EXPECT_TRUE(TranscriptFiles::isVoiceNoteDefault());
    registry->defaults.insert(ogg, player);
    EXPECT_FALSE(TranscriptFiles::isVoiceNoteDefault());
    // No types: nothing to claim, so nothing is missing.
    registry->typesByExtension.clear();
    EXPECT_TRUE(TranscriptFiles::isVoiceNoteDefault());
}

TEST_F(VoiceNoteOpenerTest, MakingKeepsTheOtherPlayerAndClaimsEveryType)
{
    registry->defaults = { { opus, player }, { ogg, player } };
    EXPECT_TRUE(QCoro::waitFor(TranscriptFiles::makeVoiceNoteDefault()));
    EXPECT_EQ(stored(), player);
    EXPECT_EQ(registry->changes,
        (std::vector<FakeDefaultAppRegistry::Change> { { opus, us }, { ogg, us } }));
    EXPECT_TRUE(TranscriptFiles::isVoiceNoteDefault());
    EXPECT_TRUE(SettingsStore().voiceNoteDefaultOffered());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(TranscriptFiles::previousAppName(), QStringLiteral("Videos"));
}

TEST_F(VoiceNoteOpenerTest, MakingKeepsAnEarlierOpenerWhenNoOtherOneIsFound)
{
    struct Case
    {
        const char* name;
        std::optional<QString> firstDefault;
    };
    for (const Case& c :
        { Case { "already ours", us }, Case { "none registered", std::nullopt } }) {
        UserDefaults::standard()->set(TranscriptFiles::previousAppKey, player);
        registry->defaults.clear();
        registry->changes.clear();
        if (c.firstDefault)
            registry->defaults.insert(opus, *c.firstDefault);
        EXPECT_TRUE(QCoro::waitFor(TranscriptFiles::makeVoiceNoteDefault())) << c.name;
        EXPECT_EQ(stored(), player) << c.name;
        EXPECT_EQ(registry->changes.size(), 2u) << c.name;
    }
    // With nothing kept before, nothing is kept now.
    UserDefaults::standard()->remove(TranscriptFiles::previousAppKey);
    registry->defaults.clear();
    EXPECT_TRUE(QCoro::waitFor(TranscriptFiles::makeVoiceNoteDefault()));
    EXPECT_FALSE(stored().has_value());
}

TEST_F(VoiceNoteOpenerTest, ARefusedTypeIsLoggedTheOthersStillChange)
{
    registry->refused = { opus };
    test::LogLines log;
    EXPECT_FALSE(QCoro::waitFor(TranscriptFiles::makeVoiceNoteDefault()));
    EXPECT_EQ(log.lines(), QStringList { "voice note default for audio/x-opus+ogg: refused" });
    EXPECT_EQ(registry->defaultApplication(ogg), us);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(SettingsStore().voiceNoteDefaultOffered());
}

TEST_F(VoiceNoteOpenerTest, MakingWithoutTypesStillAnswersTrue)
{
    registry->typesByExtension.clear();
    EXPECT_TRUE(QCoro::waitFor(TranscriptFiles::makeVoiceNoteDefault()));
    EXPECT_TRUE(registry->changes.empty());
    EXPECT_EQ(notices, 1);
}

TEST_F(VoiceNoteOpenerTest, RestoringGivesTypesBackOnlyToAnInstalledOpener)
{
    // Nothing kept: nothing happens.
    QCoro::waitFor(TranscriptFiles::restoreVoiceNoteDefault());
    EXPECT_TRUE(registry->changes.empty());
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(TranscriptFiles::previousAppName().has_value());

    // Kept but removed since: nothing changes, the key stays, its id still names it.
    const QString gone = QStringLiteral("org.example.Gone.desktop");
    UserDefaults::standard()->set(TranscriptFiles::previousAppKey, gone);
    registry->defaults = { { opus, us }, { ogg, us } };
    QCoro::waitFor(TranscriptFiles::restoreVoiceNoteDefault());
    EXPECT_TRUE(registry->changes.empty());
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(stored(), gone);
    EXPECT_EQ(TranscriptFiles::previousAppName(), QStringLiteral("org.example.Gone"));

    // Installed: every type goes back, each time it is asked.
    UserDefaults::standard()->set(TranscriptFiles::previousAppKey, player);
    registry->refused = { opus };
    QCoro::waitFor(TranscriptFiles::restoreVoiceNoteDefault());
    QCoro::waitFor(TranscriptFiles::restoreVoiceNoteDefault());
    EXPECT_EQ(registry->changes,
        (std::vector<FakeDefaultAppRegistry::Change> {
            { opus, player }, { ogg, player }, { opus, player }, { ogg, player } }));
    EXPECT_EQ(registry->defaultApplication(ogg), player);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(stored(), player);
}

TEST_F(VoiceNoteOpenerTest, TheOfferNeedsEveryCondition)
{
    auto secrets = std::make_shared<FakeSecretStore>();
    SecretStore::install(secrets);
    struct Case
    {
        const char* name;
        bool offered;
        bool isDefault;
        bool canBecome;
        bool key;
        bool offer;
    };
    const Case cases[] = {
        { "all hold", false, false, true, true, true },
        { "offered before", true, false, true, true, false },
        { "already the opener", false, true, true, true, false },
        { "cannot become it", false, false, false, true, false },
        { "no Gemini key", false, false, true, false, false },
    };
    for (const Case& c : cases) {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        if (c.offered)
            SettingsStore().markVoiceNoteDefaultOffered();
        registry->defaults.clear();
        if (c.isDefault)
            registry->defaults = { { opus, us }, { ogg, us } };
        registry->canBecome = c.canBecome;
        secrets->clear();
        if (c.key) {
            ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-opener-key")));
        }
        EXPECT_EQ(TranscriptFiles::shouldOfferDefault(), c.offer) << c.name;
    }
    SecretStore::install(nullptr);
}

} // namespace
} // namespace lumavert
