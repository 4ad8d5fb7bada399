#include "core/foundation/StyleStore.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumavert;
using PromptV1::ToneCategory;

namespace {

class StyleStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        m_observer = NotificationCenter::defaultCenter().observe(
            QStringLiteral("ai.lumavert.mac.setting-changed"),
            [this](const QVariant& object) { m_posted << object.toString(); });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    QStringList m_posted;
    NotificationCenter::ObserverId m_observer = 0;
};

} // namespace

TEST_F(StyleStoreTest, NothingStoredGivesEachCategoryItsDefaultStyle)
{
    const StyleStore store;
    const std::vector<std::pair<ToneCategory, WritingStyle>> expected {
        { ToneCategory::email, WritingStyle::formal },
        { ToneCategory::workChat, WritingStyle::casual },
        { ToneCategory::personalChat, WritingStyle::casual },
        { ToneCategory::code, WritingStyle::formal },
        { ToneCategory::aiChat, WritingStyle::formal },
        { ToneCategory::neutral, WritingStyle::formal },
    };
    for (const auto& [category, style] : expected)
        EXPECT_EQ(store.style(category), style) << PromptV1::rawValue(category).toStdString();
}

TEST_F(StyleStoreTest, UnknownOrMistypedStoredStylesFallBackToTheDefault)
{
    auto defaults = UserDefaults::standard();
    defaults->set("styles", QVariantMap { { "email", "informal" }, { "workChat", "veryCasual" } });
    EXPECT_EQ(StyleStore().style(ToneCategory::email), WritingStyle::formal);
    EXPECT_EQ(StyleStore().style(ToneCategory::workChat), WritingStyle::veryCasual);
    // A dictionary with one value that is not a text is unreadable as a whole.
    defaults->set("styles", QVariantMap { { "email", "casual" }, { "workChat", qint64(3) } });
    EXPECT_EQ(StyleStore().style(ToneCategory::email), WritingStyle::formal);
    defaults->set("styles", QStringLiteral("casual"));
    EXPECT_EQ(StyleStore().style(ToneCategory::personalChat), WritingStyle::casual);
}

TEST_F(StyleStoreTest, SetStyleKeepsOtherEntriesAndPostsOnce)
{
    const StyleStore store;
    store.setStyle(WritingStyle::formal, ToneCategory::personalChat);
    m_posted.clear();
    store.setStyle(WritingStyle::veryCasual, ToneCategory::email);
    EXPECT_EQ(m_posted, QStringList { "styles" });
    EXPECT_EQ(*UserDefaults::standard()->dictionary("styles"),
        (QVariantMap { { "personalChat", "formal" }, { "email", "veryCasual" } }));
    EXPECT_EQ(store.style(ToneCategory::email), WritingStyle::veryCasual);
    EXPECT_EQ(store.style(ToneCategory::personalChat), WritingStyle::formal);
}

TEST_F(StyleStoreTest, SetStyleReplacesAnUnreadableValue)
{
    UserDefaults::standard()->set("styles", QVariantMap { { "email", true } });
    StyleStore().setStyle(WritingStyle::casual, ToneCategory::neutral);
    EXPECT_EQ(
        *UserDefaults::standard()->dictionary("styles"), (QVariantMap { { "neutral", "casual" } }));
}

TEST_F(StyleStoreTest, PlacementOverridesTheBuiltInTableUntilRemoved)
{
    const StyleStore store;
    EXPECT_EQ(store.category(QStringLiteral("com.apple.mail")), ToneCategory::email);
    store.setCategory(ToneCategory::code, QStringLiteral("com.apple.mail"));
    EXPECT_EQ(m_posted, QStringList { "styleAppCategories" });
    EXPECT_EQ(store.category(QStringLiteral("com.apple.mail")), ToneCategory::code);
    // Exact identifier only.
    EXPECT_EQ(store.category(QStringLiteral("com.apple.Mail")), ToneCategory::neutral);
    store.setCategory(std::nullopt, QStringLiteral("com.apple.mail"));
    EXPECT_EQ(store.category(QStringLiteral("com.apple.mail")), ToneCategory::email);
    EXPECT_EQ(store.category(std::nullopt), ToneCategory::neutral);
}

TEST_F(StyleStoreTest, PlacementWithAnUnknownCategoryIsIgnored)
{
    UserDefaults::standard()->set(
        "styleAppCategories", QVariantMap { { "slack", "gossip" }, { "kitty", "email" } });
    const auto overrides = StyleStore().categoryOverrides();
    EXPECT_EQ(overrides.size(), 1);
    EXPECT_EQ(overrides.value("kitty"), ToneCategory::email);
    EXPECT_EQ(StyleStore().category(QStringLiteral("slack")), ToneCategory::workChat);
}

TEST_F(StyleStoreTest, SuiteKeepsItsOwnStylesAndAnInvalidSuiteMeansStandard)
{
    const StyleStore suite { QStringLiteral("ai.lumavert.test-styles") };
    suite.setStyle(WritingStyle::veryCasual, ToneCategory::email);
    EXPECT_EQ(suite.style(ToneCategory::email), WritingStyle::veryCasual);
    EXPECT_EQ(StyleStore().style(ToneCategory::email), WritingStyle::formal);

    const StyleStore invalid { QStringLiteral("../escape") };
    invalid.setStyle(WritingStyle::casual, ToneCategory::email);
    EXPECT_EQ(StyleStore().style(ToneCategory::email), WritingStyle::casual);
}

TEST_F(StyleStoreTest, ToneInstructionPerCategoryAndStyle)
{
    EXPECT_EQ(StyleStore::toneInstruction(ToneCategory::neutral, WritingStyle::formal), QString());
    for (WritingStyle style : kAllWritingStyles) {
        EXPECT_TRUE(StyleStore::toneInstruction(ToneCategory::code, style)
                        .startsWith("Technical dictation."));
        EXPECT_TRUE(StyleStore::toneInstruction(ToneCategory::aiChat, style)
                        .startsWith("Prompt for an AI assistant."));
    }
    EXPECT_EQ(StyleStore::toneInstruction(ToneCategory::workChat, WritingStyle::formal),
        StyleStore::toneInstruction(ToneCategory::personalChat, WritingStyle::formal));
    EXPECT_NE(StyleStore::toneInstruction(ToneCategory::workChat, WritingStyle::casual),
        StyleStore::toneInstruction(ToneCategory::personalChat, WritingStyle::casual));
    EXPECT_EQ(StyleStore::toneInstruction(ToneCategory::neutral, WritingStyle::casual),
        "Tone: relaxed. Keep contractions as spoken; lighter punctuation.");
    // Every styled category has three distinct lines, except neutral's empty formal one.
    for (ToneCategory category : StyleStore::styledCategories) {
        QSet<QString> lines;
        for (WritingStyle style : kAllWritingStyles)
            lines.insert(StyleStore::toneInstruction(category, style));
        EXPECT_EQ(lines.size(), 3);
    }
}

TEST(WritingStyleTest, RawValuesAreExact)
{
    EXPECT_EQ(writingStyleFromRaw("veryCasual"), WritingStyle::veryCasual);
    EXPECT_FALSE(writingStyleFromRaw("VeryCasual"));
    EXPECT_FALSE(writingStyleFromRaw("verycasual"));
    for (WritingStyle style : kAllWritingStyles)
        EXPECT_EQ(writingStyleFromRaw(rawValue(style)), style);
}
