#include "app/writing/settings/WritingToolsPageModel.h"
#include "app/writing/settings/CustomToolEditorModel.h"
#include "app/writing/settings/WritingToolsTexts.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/writing/CustomToolStore.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QScopeGuard>
#include <QUuid>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

CustomTool tool(const QString& name, QStringList examples = {})
{
    return { QUuid::createUuid(), name, QStringLiteral("Do it my way."), std::move(examples),
        QStringLiteral("heart") };
}

class WritingToolsPageModelTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    std::unique_ptr<WritingToolsPageModel> page(QString shortcut = {})
    {
        return std::make_unique<WritingToolsPageModel>([shortcut] { return shortcut; }, nullptr);
    }
    static void storeTools(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(CustomToolStore {}.save(tool(QStringLiteral("Tool %1").arg(i + 1))));
    }
    static QVariantMap card(const QVariantList& cards, const QString& id)
    {
        for (const QVariant& c : cards)
            if (c.toMap().value(QStringLiteral("id")) == id)
                return c.toMap();
        return {};
    }
};

TEST_F(WritingToolsPageModelTest, TheTalkKeysDoubleTapIsMarkedAndCannotBeChosen)
{
    struct Case
    {
        HotkeyKey talkKey;
        QString stored;
        QString shown;
        QString disabledLabel;
        QString openKey;
        QString talkKeyName;
    };
    const Case cases[] = {
        { HotkeyKey::rightOption, "doubleTapRightOption", "doubleTapRightCommand",
            "Double-tap Right Alt — your talk key", "Super Super", "Right Alt" },
        { HotkeyKey::rightCommand, "doubleTapRightCommand", "doubleTapRightOption",
            "Double-tap Right Super — your talk key", "Alt Alt", "Right Super" },
        { HotkeyKey::rightControl, "doubleTapRightCommand", "doubleTapRightCommand", "",
            "Super Super", "Right Ctrl" },
        { HotkeyKey::fn, "shortcutOnly", "shortcutOnly", "", "Shortcut", "fn" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        test::freshDefaults();
        SettingsStore().setHotkeyKey(c.talkKey);
        UserDefaults::standard()->set(QStringLiteral("writingToolsTrigger"), c.stored);
        const auto model = page();
        EXPECT_EQ(model->triggerRaw(), c.shown);
        EXPECT_EQ(model->openKey(), c.openKey) << "no shortcut recorded";
        EXPECT_EQ(model->talkKeyName(), c.talkKeyName);
        QStringList disabled;
        for (const QVariant& option : model->triggerOptions())
            if (!option.toMap().value(QStringLiteral("enabled")).toBool())
                disabled.append(option.toMap().value(QStringLiteral("label")).toString());
        EXPECT_EQ(
            disabled, c.disabledLabel.isEmpty() ? QStringList() : QStringList { c.disabledLabel });
    }
}

// The desktop's shortcuts never tell of Super: its double tap is not offered, and a stored one
// leaves only the shortcut; Alt is named without a side, as either fires.
TEST_F(WritingToolsPageModelTest, FromTheDesktopsShortcutsNoSuperDoubleTapIsOffered)
{
    setTalkKeySource(TalkKeySource::desktopShortcuts);
    const auto keyboardAgain = qScopeGuard([] { setTalkKeySource(TalkKeySource::keyboard); });
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    SettingsStore().setWritingToolsTrigger(WritingToolsTrigger::doubleTapRightCommand);
    const auto model = page();
    QStringList offered;
    for (const QVariant& option : model->triggerOptions())
        offered << option.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(offered, (QStringList { "Double-tap Alt", "Shortcut only" }));
    EXPECT_EQ(model->triggerRaw(), QStringLiteral("shortcutOnly"));
}

TEST_F(WritingToolsPageModelTest, PickingWritesTheTriggerAndPostsTheChange)
{
    SettingsStore().setHotkeyKey(HotkeyKey::rightOption);
    const auto model = page();
    QStringList posted;
    const auto id = NotificationCenter::defaultCenter().observe(
        QStringLiteral("ai.lumavert.mac.setting-changed"),
        [&posted](const QVariant& object) { posted.append(object.toString()); });
    model->chooseTrigger(QStringLiteral("shortcutOnly"));
    EXPECT_EQ(UserDefaults::standard()->string(QStringLiteral("writingToolsTrigger")),
        QStringLiteral("shortcutOnly"));
    EXPECT_TRUE(posted.contains(QStringLiteral("writingToolsTrigger")));
    model->chooseTrigger(QStringLiteral("doubleTapRightOption"));
    EXPECT_EQ(model->triggerRaw(), QStringLiteral("shortcutOnly")) << "the talk key's side";
    EXPECT_EQ(UserDefaults::standard()->string(QStringLiteral("writingToolsTrigger")),
        QStringLiteral("shortcutOnly"));
    NotificationCenter::defaultCenter().remove(id);
}

TEST_F(WritingToolsPageModelTest, RecordedShortcutNamesHowThePanelOpensWhateverTheTrigger)
{
    EXPECT_EQ(page(QStringLiteral("Ctrl+Alt+Space"))->openKey(), QStringLiteral("Ctrl+Alt+Space"));
}

TEST_F(WritingToolsPageModelTest, CardsCarryThePanelsKeysAroundTheUsersTools)
{
    struct Case
    {
        int custom;
        QString summarize;
        QString reply;
        QString firstCustom;
        bool newTool;
    };
    const Case cases[] = {
        { 0, "Ctrl+7", "Ctrl+9", "", false },
        { 1, "Ctrl+8", "", "Ctrl+7", true },
        { 3, "", "", "Ctrl+7", true },
        { 12, "", "", "Ctrl+7", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        test::freshDefaults();
        storeTools(c.custom);
        const auto model = page();
        const QVariantList cards = model->toolCards();
        ASSERT_EQ(cards.size(), 9);
        EXPECT_EQ(
            card(cards, QStringLiteral("check_grammar")).value("number"), QStringLiteral("Ctrl+1"));
        EXPECT_EQ(card(cards, QStringLiteral("emojify")).value("number"), QStringLiteral("Ctrl+6"));
        EXPECT_EQ(card(cards, QStringLiteral("summarize")).value("number").toString(), c.summarize);
        EXPECT_EQ(card(cards, QStringLiteral("reply")).value("number").toString(), c.reply);
        EXPECT_EQ(model->customCards().size(), c.custom);
        if (c.custom > 0) {
            EXPECT_EQ(
                model->customCards().front().toMap().value("number").toString(), c.firstCustom);
            EXPECT_EQ(model->customCards().back().toMap().value("number").toString(),
                c.custom > 3 ? QString() : QStringLiteral("Ctrl+%1").arg(6 + c.custom));
        }
        EXPECT_EQ(model->showsNewTool(), c.newTool);
    }
}

TEST_F(WritingToolsPageModelTest, SamplesShowOnlyWhatThereIs)
{
    ASSERT_TRUE(CustomToolStore {}.save(tool(QStringLiteral("Plain"))));
    ASSERT_TRUE(CustomToolStore {}.save(tool(
        QStringLiteral("With examples"), { QStringLiteral("First"), QStringLiteral("Second") })));
    const auto model = page();
    const QVariantList cards = model->toolCards();
    EXPECT_TRUE(card(cards, QStringLiteral("summarize")).value("before").isNull());
    EXPECT_FALSE(card(cards, QStringLiteral("summarize")).value("after").isNull());
    EXPECT_FALSE(card(cards, QStringLiteral("rewrite")).value("before").isNull());
    const QVariantList custom = model->customCards();
    EXPECT_TRUE(custom[0].toMap().value("after").isNull());
    EXPECT_EQ(custom[1].toMap().value("after"), QStringLiteral("First"));
    EXPECT_TRUE(custom[1].toMap().value("before").isNull());
}

TEST_F(WritingToolsPageModelTest, EditorOpensNewForTemplatesAndStoredForCardsAndTheListFollows)
{
    const auto model = page();
    model->startFromTemplate(0);
    ASSERT_TRUE(model->editor());
    EXPECT_TRUE(model->editor()->isNew());
    EXPECT_EQ(model->editor()->name(), QStringLiteral("Client update"));
    EXPECT_EQ(model->editor()->symbol(), QStringLiteral("envelope"));
    ASSERT_TRUE(model->editor()->confirm());
    EXPECT_EQ(model->editor(), nullptr);
    ASSERT_EQ(model->custom().size(), 1) << "reloaded on the store's notice";
    EXPECT_EQ(model->custom().front().name, QStringLiteral("Client update"));
    EXPECT_TRUE(model->showsNewTool());

    model->editTool(CustomTool::idText(model->custom().front().id));
    ASSERT_TRUE(model->editor());
    EXPECT_FALSE(model->editor()->isNew());
    model->editor()->remove();
    EXPECT_EQ(model->editor(), nullptr);
    EXPECT_TRUE(model->custom().isEmpty()) << "the starters come back";

    model->newTool();
    ASSERT_TRUE(model->editor());
    EXPECT_TRUE(model->editor()->isNew());
    EXPECT_EQ(model->editor()->symbol(), QStringLiteral("sparkles"));
    model->editor()->cancel();
    EXPECT_EQ(model->editor(), nullptr);
    EXPECT_TRUE(CustomToolStore {}.load().isEmpty());
}

TEST(WritingToolsTextsTest, FixedTextsAreAsThePageShowsThem)
{
    EXPECT_EQ(WritingToolsTexts::pageTools().size(), 9);
    const auto persian = WritingToolsTexts::toolSample(WritingTool::translate).after.value_or("");
    EXPECT_EQ(persian.indexOf(QChar(0x200C)), 7) << "between the second word's first two letters";
    EXPECT_EQ(
        WritingToolsTexts::toolDetail(WritingTool::changeTone).right(1), QString(QChar(0x2026)));
    const auto& templates = WritingToolsTexts::starterTemplates();
    ASSERT_EQ(templates.size(), 4);
    EXPECT_EQ(templates[3].name, QStringLiteral("Invoice reminder"));
    EXPECT_EQ(templates[3].symbol, QStringLiteral("doc.text"));
    EXPECT_EQ(templates[0].id, WritingToolsTexts::starterTemplates()[0].id) << "made once";
    for (const CustomTool& t : templates)
        EXPECT_TRUE(t.examples.isEmpty());
}

} // namespace
} // namespace lumavert
