#include "core/foundation/SettingsMigrations.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class SettingsMigrationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        defaults = UserDefaults::standard();
        // Info lines of the migrations are what the tests read.
        QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*.info=true"));
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    std::optional<QVariant> stored(const QString& key) const
    {
        const QVariantMap values = defaults->storedValues();
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    static QVariantList gateTrips(int count)
    {
        QVariantList trips;
        for (int i = 0; i < count; ++i)
            trips.append(QDateTime(QDate(2024, 1, 1 + i), QTime(9, 0), Qt::UTC));
        return trips;
    }

    std::shared_ptr<UserDefaults> defaults;
};

TEST_F(SettingsMigrationsTest, FreshInstallEndsCleanWithStylesOn)
{
    test::LogLines log;
    FormattingSettingsMigration::runAll(*defaults);
    EXPECT_EQ(stored("smartTranscription"), QVariant(true));
    EXPECT_EQ(stored("writingMode"), QVariant(QString("clean")));
    EXPECT_EQ(stored("smartCleanupPass"), QVariant(true));
    EXPECT_EQ(stored("shouldAnnounceExactWords"), std::nullopt);
    EXPECT_EQ(stored("shouldAnnounceSmartRestored"), std::nullopt);
    EXPECT_EQ(log.lines(),
        (QStringList { "formatting migration: default → native smart",
            "writing mode migration: clean", "styles default: on for a new install" }));
    EXPECT_EQ(SettingsStore().writingMode(), WritingMode::clean);

    // A second launch changes nothing and logs nothing.
    const QVariantMap before = defaults->storedValues();
    log.clear();
    defaults->set("smartFormatting", false);
    defaults->set("gateTrips", gateTrips(5));
    FormattingSettingsMigration::runAll(*defaults);
    defaults->remove("smartFormatting");
    defaults->remove("gateTrips");
    EXPECT_EQ(defaults->storedValues(), before);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(SettingsMigrationsTest, UpgradesFromTheOldestForm)
{
    struct Case
    {
        std::optional<QVariant> smartFormatting;
        int gateTrips;
        std::optional<QString> writingMode;
        QString expectedMode;
        bool expectedCleanupPass;
        bool gateTripsKept;
        bool announceRestored;
        const char* firstLog;
    };
    const Case cases[] = {
        { false, 2, std::nullopt, "exact", false, true, false,
            "formatting migration: deliberate verbatim user preserved" },
        { false, 3, std::nullopt, "clean", false, false, true,
            "formatting migration: auto-degraded user → native smart, trips cleared" },
        { true, 4, std::nullopt, "clean", false, true, false,
            "formatting migration: smart-on → native smart" },
        { QString("false"), 3, std::nullopt, "clean", false, true, false,
            "formatting migration: default → native smart" },
        { false, 0, QString("polished"), "polished", false, true, false,
            "formatting migration: deliberate verbatim user preserved" },
    };
    for (const Case& c : cases) {
        test::freshDefaults();
        defaults = UserDefaults::standard();
        defaults->set("hasCompletedOnboarding", true);
        if (c.smartFormatting)
            defaults->set("smartFormatting", *c.smartFormatting);
        if (c.gateTrips > 0)
            defaults->set("gateTrips", gateTrips(c.gateTrips));
        if (c.writingMode)
            defaults->set("writingMode", *c.writingMode);

        test::LogLines log;
        FormattingSettingsMigration::runAll(*defaults);
        const std::string name = c.firstLog;
        EXPECT_EQ(stored("writingMode"), QVariant(c.expectedMode)) << name;
        EXPECT_EQ(stored("smartCleanupPass"), QVariant(c.expectedCleanupPass)) << name;
        EXPECT_EQ(stored("gateTrips").has_value(), c.gateTripsKept && c.gateTrips > 0) << name;
        EXPECT_EQ(stored("shouldAnnounceSmartRestored").has_value(), c.announceRestored) << name;
        EXPECT_EQ(stored("shouldAnnounceExactWords"), std::nullopt) << name;
        EXPECT_EQ(stored("smartFormatting"), std::nullopt) << name;
        EXPECT_EQ(stored("didMigrateSmartFormattingKeys"), QVariant(true));
        EXPECT_EQ(stored("didMigrateWritingMode"), QVariant(true));
        EXPECT_EQ(stored("didApplyStylesDefault"), QVariant(true));
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_EQ(log.lines().front(), c.firstLog);
    }
}

TEST_F(SettingsMigrationsTest, GateTripsWithAWrongElementCountAsNone)
{
    QVariantList trips = gateTrips(4);
    trips.append(QString("2024-01-09"));
    defaults->set("smartFormatting", false);
    defaults->set("gateTrips", trips);
    FormattingSettingsMigration::migrateSmartFormatting(*defaults);
    EXPECT_EQ(stored("smartTranscription"), QVariant(false));
    EXPECT_EQ(stored("shouldAnnounceSmartRestored"), std::nullopt);
}

TEST_F(SettingsMigrationsTest, ExactWordsAreAnnouncedWhenTheCleanupPassWasOn)
{
    defaults->set("smartTranscription", false);
    defaults->set("smartCleanupPass", true);
    FormattingSettingsMigration::migrateWritingMode(*defaults);
    EXPECT_EQ(stored("writingMode"), QVariant(QString("exact")));
    EXPECT_EQ(stored("shouldAnnounceExactWords"), QVariant(true));

    // Any text under "writingMode" is left alone, even one that is no mode.
    test::freshDefaults();
    defaults = UserDefaults::standard();
    defaults->set("writingMode", QString("verbatim"));
    defaults->set("smartTranscription", false);
    FormattingSettingsMigration::migrateWritingMode(*defaults);
    EXPECT_EQ(stored("writingMode"), QVariant(QString("verbatim")));
    EXPECT_EQ(stored("didMigrateWritingMode"), QVariant(true));
}

TEST_F(SettingsMigrationsTest, StylesDefaultLeavesExistingUsersAlone)
{
    defaults->set("hasCompletedOnboarding", QString("YES"));
    FormattingSettingsMigration::applyStylesDefault(*defaults);
    EXPECT_EQ(stored("smartCleanupPass"), std::nullopt);
    EXPECT_EQ(stored("didApplyStylesDefault"), QVariant(true));
}

class AboutMeMigrationTest : public SettingsMigrationsTest
{
protected:
    void SetUp() override
    {
        SettingsMigrationsTest::SetUp();
        m_observer
            = NotificationCenter::defaultCenter().observe(SettingsStore::settingChangedName(),
                [this](const QVariant& key) { posted.append(key.toString()); });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().remove(m_observer);
        SettingsMigrationsTest::TearDown();
    }

    static QJsonObject profile()
    {
        return { { "name", "" }, { "signOff", "" }, { "role", "" }, { "company", "" },
            { "email", "" }, { "phone", "" }, { "address", "" }, { "website", "" },
            { "notes", QJsonArray {} } };
    }
    void storeProfile(const QJsonObject& object)
    {
        defaults->set("aboutMe", QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    void run()
    {
        AboutMeMigration::run(*defaults, [this](const QString& trigger, const QString& value) {
            saved.append({ trigger, value });
            return !refuse.contains(trigger);
        });
    }

    QList<std::pair<QString, QString>> saved;
    QStringList refuse;
    QStringList posted;

private:
    NotificationCenter::ObserverId m_observer = 0;
};

TEST_F(AboutMeMigrationTest, ProfileBecomesNameAndSnippetsInOrder)
{
    QJsonObject old = profile();
    old["name"] = "  Ann Lee ";
    old["signOff"] = "Best, Ann";
    old["role"] = " Editor ";
    old["company"] = "Acme";
    old["email"] = "ann@example.com";
    old["phone"] = " ";
    old["address"] = "1 Main St";
    old["website"] = "ann.example.com";
    old["notes"] = QJsonArray { " Likes tea ", "", "  ", "Based in Oslo" };
    storeProfile(old);
    defaults->set("toneProfiles", QByteArray("x"));
    defaults->set("toneLearningEnabled", true);
    refuse = { "my address" };

    run();
    const QList<std::pair<QString, QString>> expected {
        { "my email", "ann@example.com" },
        { "my address", "1 Main St" },
        { "my website", "ann.example.com" },
        { "my signature", "Best, Ann" },
        { "about me", "Editor at Acme\nLikes tea\nBased in Oslo" },
    };
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(stored("userName"), QVariant(QString("Ann Lee")));
    EXPECT_EQ(posted, QStringList { "userName" });
    for (const char* key : { "aboutMe", "toneProfiles", "toneLearningEnabled" })
        EXPECT_EQ(stored(key), std::nullopt) << key;
}

TEST_F(AboutMeMigrationTest, RoleAloneAndAnExistingNameKept)
{
    QJsonObject old = profile();
    old["name"] = "New Name";
    old["email"] = "a@b.c";
    old["role"] = "Designer";
    storeProfile(old);
    defaults->set("userName", QString("Kept"));
    run();
    EXPECT_EQ(saved,
        (QList<std::pair<QString, QString>> {
            { "my email", "a@b.c" }, { "about me", "Designer" } }));
    EXPECT_EQ(stored("userName"), QVariant(QString("Kept")));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(AboutMeMigrationTest, UndecodableProfileIsDropped)
{
    QJsonObject missingNotes = profile();
    missingNotes.remove("notes");
    missingNotes["email"] = "a@b.c";
    QJsonObject wrongType = profile();
    wrongType["phone"] = 12345;
    QJsonObject badNote = profile();
    badNote["notes"] = QJsonArray { "ok", 3 };
    for (const QByteArray& data :
        { QJsonDocument(missingNotes).toJson(), QJsonDocument(wrongType).toJson(),
            QJsonDocument(badNote).toJson(), QByteArray("not json") }) {
        defaults->set("aboutMe", data);
        run();
        EXPECT_TRUE(saved.isEmpty()) << data.toStdString();
        EXPECT_EQ(stored("aboutMe"), std::nullopt);
    }
    EXPECT_EQ(stored("userName"), std::nullopt);
}

TEST_F(AboutMeMigrationTest, WithoutAProfileOnlyTheToneKeysGo)
{
    defaults->set("toneLearningEnabled", true);
    defaults->set("userName", QString("Bo"));
    run();
    EXPECT_EQ(stored("toneLearningEnabled"), std::nullopt);
    EXPECT_EQ(defaults->storedValues().keys(), QStringList { "userName" });
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace
} // namespace lumavert
