#include "app/styles/StylesModel.h"
#include "app/styles/StyleSamples.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeInstalledApplications.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using PromptV1::ToneCategory;

class StylesModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        apps = named({ "com.apple.mail", "com.google.Gmail", "org.gnome.Terminal",
            "com.openai.chat", "org.gnome.TextEditor" });
        observer = NotificationCenter::defaultCenter().observe(
            QStringLiteral("ai.lumavert.mac.setting-changed"),
            [this](const QVariant& key) { changedKeys.append(key.toString()); });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().remove(observer);
        UserDefaultsBackend::install(nullptr);
    }

    // Installed applications by id, each named by its id.
    static std::shared_ptr<FakeInstalledApplications> named(const QStringList& ids)
    {
        auto installed = std::make_shared<FakeInstalledApplications>();
        for (const QString& id : ids)
            installed->add({ id, id, {} });
        return installed;
    }
    static QVariant stored(const QString& key)
    {
        return UserDefaults::standard()->object(key).value_or(QVariant());
    }
    static QList<bool> selectedCards(const StylesModel& model)
    {
        QList<bool> selected;
        for (const QVariant& card : model.content().value("styleCards").toList())
            selected.append(card.toMap().value("selected").toBool());
        return selected;
    }

    std::shared_ptr<FakeInstalledApplications> apps;
    NotificationCenter::ObserverId observer {};
    QStringList changedKeys;
};

TEST_F(StylesModelTest, StyleTapWhileOffChoosesTheStyleAndTurnsStylesOn)
{
    SettingsStore().setSmartCleanupPass(false);
    StylesModel model(apps);
    model.load();
    EXPECT_EQ(selectedCards(model), QList<bool>({ false, false, false }));
    EXPECT_TRUE(model.content().value("showNotice").toBool());

    changedKeys.clear();
    model.chooseStyle(QStringLiteral("casual"));
    EXPECT_EQ(stored("styles").toMap().value("email").toString(), "casual");
    EXPECT_TRUE(SettingsStore().smartCleanupPass());
    EXPECT_TRUE(FeatureChecklist().isDone(FeatureChecklist::Item::style));
    EXPECT_EQ(selectedCards(model), QList<bool>({ false, true, false }));
    EXPECT_FALSE(model.content().value("showNotice").toBool());
    EXPECT_TRUE(changedKeys.contains("styles"));
    EXPECT_TRUE(changedKeys.contains("smartCleanupPass"));

    // The same card again stores and announces again.
    changedKeys.clear();
    model.chooseStyle(QStringLiteral("casual"));
    EXPECT_EQ(changedKeys, QStringList({ "styles" }));
}

TEST_F(StylesModelTest, UnstoredCategoriesSelectTheirDefaultStyle)
{
    SettingsStore().setSmartCleanupPass(true);
    StylesModel model(apps);
    model.load();
    const std::pair<StylesTab, QList<bool>> cases[] = {
        { StylesTab::email, { true, false, false } },
        { StylesTab::workChat, { false, true, false } },
        { StylesTab::personal, { false, true, false } },
        { StylesTab::other, { true, false, false } },
    };
    for (const auto& [tab, selected] : cases) {
        model.setTab(tab);
        EXPECT_EQ(selectedCards(model), selected) << StylesTabs::rawValue(tab).toStdString();
    }
}

TEST_F(StylesModelTest, SnapshotModeStoresTheStyleButLeavesStylesOff)
{
    SettingsStore().setSmartCleanupPass(false);
    StylesModel model(apps);
    model.setSnapshotMode(true);
    model.load();
    model.chooseStyle(ToneCategory::email, WritingStyle::veryCasual);
    EXPECT_EQ(stored("styles").toMap().value("email").toString(), "veryCasual");
    EXPECT_TRUE(FeatureChecklist().isDone(FeatureChecklist::Item::style));
    EXPECT_FALSE(SettingsStore().smartCleanupPass());
    EXPECT_FALSE(model.matching());

    model.turnOnStyles();
    EXPECT_TRUE(model.matching()) << "the page shows styles on";
    EXPECT_FALSE(SettingsStore().smartCleanupPass()) << "but nothing is stored";
}

TEST_F(StylesModelTest, TurnOnAndSwitchesStoreWithoutTheChecklist)
{
    SettingsStore().setSmartCleanupPass(false);
    StylesModel model(apps);
    model.load();
    model.turnOnStyles();
    model.setConversation(true);
    model.setOrganize(true);
    EXPECT_TRUE(SettingsStore().smartCleanupPass());
    EXPECT_TRUE(SettingsStore().matchConversationStyle());
    EXPECT_TRUE(SettingsStore().organizePrompts());
    EXPECT_FALSE(FeatureChecklist().isDone(FeatureChecklist::Item::style));
}

TEST_F(StylesModelTest, ModeCardsFollowTheModeWhateverTheStylesSwitch)
{
    SettingsStore().setSmartCleanupPass(false);
    StylesModel model(apps);
    model.load();
    model.setTab(StylesTab::cleanup);
    changedKeys.clear();
    model.chooseMode(QStringLiteral("exact"));
    EXPECT_EQ(stored("writingMode").toString(), "exact");
    EXPECT_EQ(stored("smartTranscription"), QVariant(false));
    EXPECT_EQ(changedKeys, QStringList({ "smartTranscription", "writingMode" }));
    EXPECT_TRUE(FeatureChecklist().isDone(FeatureChecklist::Item::style));
    const QVariantList cards = model.content().value("modeCards").toList();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_TRUE(cards[0].toMap().value("selected").toBool());
    EXPECT_FALSE(cards[1].toMap().value("selected").toBool());
    EXPECT_EQ(
        cards[0].toMap().value("accessibleName").toString(), "Exact words: Every word you said");
    EXPECT_FALSE(SettingsStore().smartCleanupPass()) << "a mode never turns styles on";
}

TEST_F(StylesModelTest, CardsNameStylesAndModesAsEveryOtherScreenDoes)
{
    StylesModel model(apps);
    model.load();
    const QVariantList styleCards = model.content().value("styleCards").toList();
    model.setTab(StylesTab::cleanup);
    const QVariantList modeCards = model.content().value("modeCards").toList();
    ASSERT_EQ(styleCards.size(), 3);
    ASSERT_EQ(modeCards.size(), 3);
    const struct
    {
        WritingStyle style;
        const char* title;
        const char* caption;
        WritingMode mode;
        const char* modeTitle;
    } cases[] = {
        { WritingStyle::formal, "Formal", "Caps + punctuation", WritingMode::exact, "Exact words" },
        { WritingStyle::casual, "Casual", "Caps + less punctuation", WritingMode::clean, "Clean" },
        { WritingStyle::veryCasual, "Very casual", "No caps + less punctuation",
            WritingMode::polished, "Polished" },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QVariantMap styleCard = styleCards[qsizetype(i)].toMap();
        EXPECT_EQ(styleCard.value("title").toString(), cases[i].title);
        EXPECT_EQ(styleCard.value("caption").toString(), cases[i].caption);
        EXPECT_EQ(title(cases[i].style), cases[i].title);
        EXPECT_EQ(detail(cases[i].style), cases[i].caption);
        EXPECT_EQ(modeCards[qsizetype(i)].toMap().value("title").toString(), cases[i].modeTitle);
        EXPECT_EQ(title(cases[i].mode), cases[i].modeTitle);
    }
}

TEST_F(StylesModelTest, WhatEachTabShows)
{
    SettingsStore().setSmartCleanupPass(false);
    StylesModel model(apps);
    model.load();
    struct Case
    {
        StylesTab tab;
        QString kind;
        QString applies;
        bool notice;
        bool conversation;
        bool organize;
    };
    const Case cases[] = {
        { StylesTab::email, "category", "Applies in email", true, false, false },
        { StylesTab::workChat, "category", "Applies in work chat", true, true, false },
        { StylesTab::personal, "category", "Applies in personal messages", true, true, false },
        { StylesTab::other, "category", "Applies in everything else", true, false, false },
        { StylesTab::aiCode, "aiCode", "Applies in AI chats and code", false, false, true },
        { StylesTab::cleanup, "cleanup", "", false, false, false },
    };
    for (const Case& c : cases) {
        model.setTab(c.tab);
        const QVariantMap content = model.content();
        const std::string tab = StylesTabs::rawValue(c.tab).toStdString();
        EXPECT_EQ(content.value("kind").toString(), c.kind) << tab;
        EXPECT_EQ(content.value("appliesTitle").toString(), c.applies) << tab;
        EXPECT_EQ(content.value("showNotice").toBool(), c.notice) << tab;
        EXPECT_EQ(content.value("showConversation").toBool(), c.conversation) << tab;
        EXPECT_EQ(content.value("showOrganize").toBool(), c.organize) << tab;
    }
}

TEST_F(StylesModelTest, ChangesElsewhereShowOnlyOnTheNextLoad)
{
    SettingsStore().setSmartCleanupPass(true);
    StylesModel model(apps);
    model.load();
    SettingsStore().setSmartCleanupPass(false);
    SettingsStore().setWritingMode(WritingMode::polished);
    EXPECT_TRUE(model.matching());
    EXPECT_NE(model.mode(), WritingMode::polished);
    model.load();
    EXPECT_FALSE(model.matching());
    EXPECT_EQ(model.mode(), WritingMode::polished);
}

QStringList stripIds(const StylesModel& model)
{
    QStringList ids;
    for (const QVariant& entry : model.content().value("strip").toList())
        ids.append(entry.toMap().value("id").toString());
    return ids;
}

TEST_F(StylesModelTest, StripShowsSixAndMovingOneAwayLetsTheSeventhIn)
{
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(QStringLiteral("org.example.Mail%1").arg(i));
    apps = named(nine);
    StyleStore store;
    for (const QString& id : nine)
        store.setCategory(ToneCategory::email, id);
    StylesModel model(apps);
    model.load();
    EXPECT_EQ(stripIds(model), nine.mid(0, 6));
    model.moveApp(nine[2], ToneCategory::code);
    EXPECT_EQ(
        stripIds(model), QStringList({ nine[0], nine[1], nine[3], nine[4], nine[5], nine[6] }));
}

TEST_F(StylesModelTest, MoveAddAndPutBackStoreTheUsersPlacement)
{
    StylesModel model(apps);
    model.load();
    ASSERT_EQ(stripIds(model), QStringList({ "com.apple.mail", "com.google.Gmail" }));

    // Choosing the category it is already in still places it.
    changedKeys.clear();
    model.moveApp(QStringLiteral("com.apple.mail"), QStringLiteral("email"));
    EXPECT_EQ(stored("styleAppCategories").toMap().value("com.apple.mail").toString(), "email");
    EXPECT_EQ(changedKeys, QStringList({ "styleAppCategories" }));
    EXPECT_TRUE(model.content().value("strip").toList().first().toMap().value("placed").toBool());

    model.moveApp(QStringLiteral("com.apple.mail"), QStringLiteral("workChat"));
    EXPECT_EQ(stripIds(model), QStringList({ "com.google.Gmail" }));
    model.setTab(StylesTab::workChat);
    EXPECT_EQ(stripIds(model), QStringList({ "com.apple.mail" }));
    model.moveApp(QStringLiteral("com.apple.mail"), QString());
    EXPECT_FALSE(stored("styleAppCategories").toMap().contains("com.apple.mail"));
    EXPECT_TRUE(stripIds(model).isEmpty());

    // A terminal added from the AI & code tab goes to AI chats, before every code application.
    model.setTab(StylesTab::aiCode);
    EXPECT_EQ(stripIds(model), QStringList({ "com.openai.chat", "org.gnome.Terminal" }));
    model.addApp(QStringLiteral("org.gnome.Terminal"));
    EXPECT_EQ(StyleStore().category(QStringLiteral("org.gnome.Terminal")), ToneCategory::aiChat);
    EXPECT_EQ(stripIds(model), QStringList({ "org.gnome.Terminal", "com.openai.chat" }));

    // An application outside the built-in list is in no strip once put back.
    model.setTab(StylesTab::other);
    model.addApp(QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(stripIds(model), QStringList({ "org.gnome.TextEditor" }));
    model.moveApp(QStringLiteral("org.gnome.TextEditor"), QString());
    for (StylesTab tab : kAllStylesTabs) {
        model.setTab(tab);
        EXPECT_FALSE(stripIds(model).contains("org.gnome.TextEditor"));
    }
    EXPECT_EQ(StyleStore().category(QStringLiteral("org.gnome.TextEditor")), ToneCategory::neutral);

    // Nothing is added from the clean-up tab, which has no strip.
    model.setTab(StylesTab::cleanup);
    model.addApp(QStringLiteral("com.google.Gmail"));
    EXPECT_FALSE(stored("styleAppCategories").toMap().contains("com.google.Gmail"));
}

TEST_F(StylesModelTest, NamesLoseEveryDotApp)
{
    apps = std::make_shared<FakeInstalledApplications>(
        std::vector<InstalledApplications::Application> {
            { "com.example.Notes", "Notes.app Pro.app", {} } });
    StyleStore().setCategory(ToneCategory::email, QStringLiteral("com.example.Notes"));
    StylesModel model(apps);
    model.load();
    const QVariantList strip = model.content().value("strip").toList();
    ASSERT_EQ(strip.size(), 1);
    EXPECT_EQ(strip.first().toMap().value("name").toString(), "Notes Pro");
}

TEST(StyleSamplesTest, CasualDropsTheFullStopAndVeryCasualEveryCapital)
{
    const QRegularExpression capital(QStringLiteral("\\p{Lu}"));
    for (ToneCategory category : { ToneCategory::email, ToneCategory::workChat,
             ToneCategory::personalChat, ToneCategory::neutral }) {
        const QString formal = StyleSamples::styleSample(category, WritingStyle::formal);
        const QString casual = StyleSamples::styleSample(category, WritingStyle::casual);
        const QString veryCasual = StyleSamples::styleSample(category, WritingStyle::veryCasual);
        EXPECT_TRUE(formal.endsWith('.')) << formal.toStdString();
        EXPECT_EQ(casual + '.', formal);
        EXPECT_EQ(veryCasual, casual.toLower());
        EXPECT_FALSE(veryCasual.contains(capital)) << veryCasual.toStdString();
        EXPECT_FALSE(veryCasual.endsWith('.'));
    }
    EXPECT_TRUE(StyleSamples::styleSample(ToneCategory::email, WritingStyle::formal)
                    .startsWith(QStringLiteral("Hi ")));
    const QString neutral = StyleSamples::styleSample(ToneCategory::neutral, WritingStyle::formal);
    for (WritingStyle style : kAllWritingStyles) {
        EXPECT_EQ(StyleSamples::styleSample(ToneCategory::code, style), neutral);
        EXPECT_EQ(StyleSamples::styleSample(ToneCategory::aiChat, style), neutral);
    }
    EXPECT_EQ(StyleSamples::styleAccessibleName(WritingStyle::veryCasual), "Very casual style");
}

} // namespace
} // namespace lumavert
