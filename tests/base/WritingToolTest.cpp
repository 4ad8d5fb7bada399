#include "base/WritingTool.h"
#include "base/TranslateLanguages.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace lumavert;
using PromptV1::ToneCategory;

namespace {

QStringList ids(const QList<WritingTone>& tones)
{
    QStringList result;
    for (const WritingTone& tone : tones)
        result.append(tone.id);
    return result;
}

} // namespace

TEST(WritingTool, RawIdsRoundTripAndNothingElseParses)
{
    QSet<QString> seen;
    for (WritingTool tool : WritingTool::allCases()) {
        const auto back = WritingTool::fromRaw(tool.rawValue());
        ASSERT_TRUE(back.has_value()) << tool.rawValue().toStdString();
        EXPECT_EQ(*back, tool);
        seen.insert(tool.rawValue());
    }
    EXPECT_EQ(seen.size(), 13);
    EXPECT_EQ(WritingTool::fromRaw(QStringLiteral("concise_text")), WritingTool::concise);
    for (const char* other : { "concise", "Magic_fix", "", "check_grammar " })
        EXPECT_FALSE(WritingTool::fromRaw(QString::fromUtf8(other))) << other;
}

TEST(WritingTool, ColumnsOfTheTable)
{
    EXPECT_EQ(WritingTool(WritingTool::rewrite).symbol(), "arrow.triangle.2.circlepath");
    EXPECT_EQ(WritingTool(WritingTool::instruct).title(), "Write");
    EXPECT_EQ(WritingTool(WritingTool::concise).title(), "Shorter");
    EXPECT_EQ(
        WritingTool(WritingTool::explain).progressText(), QString::fromUtf8("Reading the screen…"));
    for (WritingTool tool : WritingTool::allCases())
        EXPECT_TRUE(tool.progressText().endsWith(QChar(0x2026))) << tool.rawValue().toStdString();

    EXPECT_EQ(WritingTool(WritingTool::changeTone).option(), WritingTool::Option::tone);
    EXPECT_EQ(WritingTool(WritingTool::translate).option(), WritingTool::Option::language);
    EXPECT_FALSE(WritingTool(WritingTool::rewrite).option());

    for (WritingTool tool : WritingTool::allCases()) {
        const bool screenTool = tool == WritingTool::explain || tool == WritingTool::reply;
        EXPECT_EQ(tool.readsScreen(), screenTool);
        EXPECT_EQ(tool.requiresText(), !screenTool && tool != WritingTool::instruct);
    }
    EXPECT_EQ(WritingTool::primary(),
        (QList<WritingTool> { WritingTool::checkGrammar, WritingTool::magicFix,
            WritingTool::rewrite, WritingTool::changeTone, WritingTool::translate,
            WritingTool::emojify }));
    EXPECT_EQ(WritingTool::secondary(),
        (QList<WritingTool> { WritingTool::summarize, WritingTool::explain, WritingTool::reply }));
}

TEST(WritingTone, IdsDifferFromLabelsWhereTheTableSays)
{
    ASSERT_EQ(WritingTone::all().size(), 16);
    EXPECT_EQ(WritingTone::all().at(3), (WritingTone { "informal", "Casual" }));
    EXPECT_EQ(WritingTone::all().at(9), (WritingTone { "angry", "Firm" }));
    EXPECT_EQ(WritingTone::all().at(15), (WritingTone { "mysterious", "Mysterious" }));
}

struct SuggestedCase
{
    ToneCategory category;
    QStringList recent;
    QStringList expected;
};

TEST(WritingTone, SuggestedOrder)
{
    const std::vector<SuggestedCase> cases {
        { ToneCategory::personalChat, {},
            { "heartfelt", "informal", "polite", "playful", "confident", "angry", "professional",
                "formal", "calm", "happy", "stimulating", "specialist", "optimistic", "witty",
                "sarcastic", "mysterious" } },
        // Only two recent ids count; calm is not repeated and angry keeps its table place.
        { ToneCategory::email, { "witty", "calm", "angry" },
            { "witty", "calm", "professional", "polite", "formal", "confident", "heartfelt",
                "informal", "happy", "playful", "angry", "stimulating", "specialist", "optimistic",
                "sarcastic", "mysterious" } },
        // A stale recent id is dropped.
        { ToneCategory::code, { "grumpy", "happy" },
            { "happy", "professional", "formal", "calm", "confident", "polite", "informal",
                "heartfelt", "playful", "angry", "stimulating", "specialist", "optimistic", "witty",
                "sarcastic", "mysterious" } },
    };
    for (const SuggestedCase& c : cases) {
        const QStringList got = ids(WritingTone::suggested(c.category, c.recent));
        EXPECT_EQ(got, c.expected) << got.join(",").toStdString();
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()).size(), 16);
    }
}

TEST(TranslateLanguages, CatalogueAndNativeNames)
{
    const QStringList& all = TranslateLanguages::all();
    EXPECT_EQ(all.size(), 74);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 74);
    EXPECT_EQ(all.first(), "en-US");
    EXPECT_EQ(all.last(), "zu-ZA");
    EXPECT_FALSE(all.contains("fa-Latn"));
    EXPECT_EQ(TranslateLanguages::regionalTags().size(), 15);
    EXPECT_EQ(TranslateLanguages::fixedNames().size(), 7);
    for (const QString& tag : all)
        EXPECT_FALSE(TranslateLanguages::displayName(tag).isEmpty()) << tag.toStdString();

    const std::vector<std::pair<QString, QString>> cases {
        { "de-DE", "Deutsch" },
        // The platform writes these in lower case; the picker shows a capital.
        { "fr-FR", QString::fromUtf8("Français (France)") },
        { "es-ES", QString::fromUtf8("Español (España)") },
        { "it-IT", "Italiano" },
        { "ja-JP", QString::fromUtf8("日本語") },
        // Nothing known: the English display name (here the tag itself).
        { "qqq-ZZ", "qqq-ZZ" },
    };
    for (const auto& [tag, name] : cases)
        EXPECT_EQ(TranslateLanguages::nativeName(tag), name) << tag.toStdString();
}
