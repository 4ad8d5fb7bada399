#include "core/finishing/FinishingPlan.h"
#include "core/finishing/CleanupPrompt.h"

#include <gtest/gtest.h>

using namespace lumavert;
using PromptV1::ToneCategory;

namespace {

// The texts here are English: anything else must be translated.
const FinishingPlan::NeedsTranslation englishText
    = [](const QString&, const QString& language) { return language != u"en"; };

const QString sevenWords = QStringLiteral("please send me the report by noon");
const QString eightWords = QStringLiteral("please send me the final report by noon");
const QString spokenList
    = QStringLiteral("first install the package second run the tests and report back");

DictationContext context(std::optional<WritingMode> mode, std::optional<ToneCategory> category,
    std::optional<QString> outputLanguage = std::nullopt)
{
    DictationContext c;
    c.writingMode = mode;
    c.category = category;
    c.outputLanguage = outputLanguage;
    return c;
}

} // namespace

TEST(FinishingPlan, PlansPerTarget)
{
    struct Case
    {
        const char* name;
        QString text;
        DictationContext context;
        std::optional<QString> kinds; // none: no plan
    };
    auto terminal = context(WritingMode::polished, ToneCategory::neutral);
    terminal.terminal = true;
    auto organizing = context(WritingMode::clean, ToneCategory::aiChat);
    organizing.organizePrompts = true;
    auto organizingCode = context(WritingMode::polished, ToneCategory::code, QStringLiteral("de"));
    organizingCode.organizePrompts = true;
    auto notOrganizing = organizing;
    notOrganizing.organizePrompts = false;
    auto exactOrganizing = organizing;
    exactOrganizing.writingMode = WritingMode::exact;
    const Case cases[] = {
        { "exact, other language", eightWords, context(WritingMode::exact, {}, "de"), "translate" },
        { "exact, same language", eightWords, context(WritingMode::exact, {}, "en"), std::nullopt },
        { "exact, no language", eightWords, context(WritingMode::exact, {}), std::nullopt },
        { "polished email, 7 units", sevenWords,
            context(WritingMode::polished, ToneCategory::email), std::nullopt },
        { "polished email, 8 units", eightWords,
            context(WritingMode::polished, ToneCategory::email), "polish" },
        { "polished, translating", eightWords,
            context(WritingMode::polished, ToneCategory::email, "de"), "translate" },
        { "polished terminal", eightWords, terminal, std::nullopt },
        { "polished, no category", eightWords, context(WritingMode::polished, {}), "polish" },
        { "polished, no mode given", eightWords, context({}, ToneCategory::email), std::nullopt },
        { "polished chat app of an assistant", eightWords,
            context(WritingMode::polished, ToneCategory::aiChat), std::nullopt },
        { "clean, assistant, spoken list", spokenList, organizing, "organize" },
        { "clean, assistant, no organizing", spokenList, notOrganizing, std::nullopt },
        { "exact, assistant, spoken list", spokenList, exactOrganizing, std::nullopt },
        { "clean, assistant, plain text", eightWords, organizing, std::nullopt },
        { "code, list and translation", spokenList, organizingCode, "organize+translate" },
    };
    for (const auto& c : cases) {
        const auto plan = FinishingPlan::make(c.text, c.context, englishText);
        EXPECT_EQ(plan.has_value(), c.kinds.has_value()) << c.name;
        if (plan && c.kinds) {
            EXPECT_EQ(plan->kinds(), *c.kinds) << c.name;
        }
    }
}

TEST(FinishingPlan, PolishPlanCarriesToneAndVoice)
{
    auto c = context(WritingMode::polished, ToneCategory::email);
    for (int i = 0; i < 12; ++i)
        c.styleSample << QStringLiteral("message %1").arg(i);
    auto plan = FinishingPlan::make(eightWords, c, englishText);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->polish);
    EXPECT_FALSE(plan->aiChat || plan->promptApp || plan->organize || plan->translateTo);
    // No style: the formal line.
    EXPECT_EQ(plan->tone, PromptV1::toneBlock(ToneCategory::email, WritingStyle::formal));
    ASSERT_EQ(plan->voice.size(), 8);
    EXPECT_EQ(plan->voice.front(), QStringLiteral("message 4"));
    EXPECT_EQ(plan->voice.back(), QStringLiteral("message 11"));
    EXPECT_EQ(plan->label(), QStringLiteral("Polishing…"));

    c.style = WritingStyle::veryCasual;
    plan = FinishingPlan::make(eightWords, c, englishText);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->tone, PromptV1::toneBlock(ToneCategory::email, WritingStyle::veryCasual));

    // Translating instead: no tone, no voice.
    c.outputLanguage = QStringLiteral("de");
    plan = FinishingPlan::make(eightWords, c, englishText);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->polish);
    EXPECT_TRUE(plan->tone.isEmpty() && plan->voice.isEmpty());
}

TEST(FinishingPlan, OrganizeTranslatePlanAndFinglishExamples)
{
    auto c = context(WritingMode::clean, ToneCategory::aiChat, QStringLiteral("fa-Latn"));
    c.organizePrompts = true;
    c.languageExamples = { QStringLiteral("salam, chetori?") };
    auto plan = FinishingPlan::make(spokenList, c, englishText);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->organize && plan->aiChat && plan->promptApp);
    EXPECT_EQ(plan->translateTo, QStringLiteral("fa-Latn"));
    EXPECT_EQ(plan->examples, c.languageExamples);
    EXPECT_EQ(plan->label(), QStringLiteral("Writing in Finglish…"));
    EXPECT_EQ(plan->kinds(), QStringLiteral("organize+translate"));

    c.outputLanguage = QStringLiteral("fa");
    plan = FinishingPlan::make(spokenList, c, englishText);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->examples.isEmpty());

    c.outputLanguage.reset();
    plan = FinishingPlan::make(spokenList, c, englishText);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->label(), QStringLiteral("Organizing your prompt…"));
}

TEST(Finishing, SpokenStructure)
{
    const std::pair<const char*, bool> table[] = {
        { "first open the file second save it", true },
        { "Firstly we plan, secondly we build", true },
        { "first open the file and finally save it", false },
        { "first do this, first do that", false },
        { "step one open it step two close it", true },
        { "step one open it and then close it", false },
        { "number 1 is red and point 2 is blue", true },
        { "/first second third", false },
        { "first open it\nsecond close it", false },
        { "  first open it second close it  ", true },
    };
    for (const auto& [text, list] : table)
        EXPECT_EQ(Finishing::hasSpokenStructure(QString::fromUtf8(text)), list) << text;
}
