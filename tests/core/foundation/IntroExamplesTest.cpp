#include "core/foundation/IntroExamples.h"
#include "base/TranscriptDiff.h"

#include <gtest/gtest.h>

using namespace lumavert;

struct PickCase
{
    const char* name;
    QStringList detected;
    QStringList preferred;
    const char* expected;
};

class IntroLanguagePick : public ::testing::TestWithParam<PickCase>
{
};

TEST_P(IntroLanguagePick, PicksFromDictationsThenPreferredThenEnglish)
{
    EXPECT_EQ(IntroExamples::pickLanguage(GetParam().detected, GetParam().preferred),
        QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, IntroLanguagePick,
    ::testing::Values(
        PickCase { "tieGoesToFirstInTextOrder", { "de", "de", "en", "en", "pt" }, { "fr" }, "de" },
        PickCase { "mostFrequentWins", { "en", "fa", "fa", "it" }, {}, "fa" },
        PickCase { "regionalDetectedCodeNotCounted", { "en-US" }, { "es-ES" }, "es" },
        PickCase { "preferredBaseBeforeDashOrUnderscore", {}, { "pt-BR", "fr_CA", "en-US" }, "fr" },
        PickCase { "upperCaseBaseDoesNotMatch", {}, { "EN-us" }, "en" },
        PickCase { "nothingKnown", { "pt" }, { "ja-JP" }, "en" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntroExamplesTest, UnknownCodeGivesEnglishAndRightToLeftSetsAreMarked)
{
    EXPECT_EQ(IntroExamples::set("pt").code, "en");
    EXPECT_TRUE(IntroExamples::set("fa").isRightToLeft);
    EXPECT_TRUE(IntroExamples::set("ar").isRightToLeft);
    EXPECT_FALSE(IntroExamples::set("de").isRightToLeft);
    EXPECT_EQ(IntroExamples::set("en").style.otherLanguage, "Italiano");
    EXPECT_EQ(IntroExamples::set("nl").snippets.expansion, "Keizersgracht 123\n1015 CJ Amsterdam");
}

TEST(IntroExamplesTest, EverySetIsCompleteAndItsSpokenExampleIsTheDiffOfItsCleanSentence)
{
    for (const QString& code : IntroExamples::supportedLanguages()) {
        SCOPED_TRACE(code.toStdString());
        const IntroExampleSet& set = IntroExamples::set(code);
        EXPECT_EQ(set.code, code);
        const auto& spoken = set.dictation.spoken;
        ASSERT_EQ(spoken.size(), 4);
        EXPECT_EQ((std::vector<bool> {
                      spoken[0].isCut, spoken[1].isCut, spoken[2].isCut, spoken[3].isCut }),
            (std::vector<bool> { true, false, true, false }));
        QString said;
        for (const auto& segment : spoken)
            said += segment.text;
        EXPECT_EQ(TranscriptDiff::segments(said, set.dictation.clean), spoken);
        EXPECT_EQ(set.style.formal.count('\n'), 2);
        EXPECT_EQ(set.snippets.expansion.count('\n'), 1);
        EXPECT_EQ(set.meetings.actions.size(), 2);
        for (const QString& action : set.meetings.actions)
            EXPECT_TRUE(action.contains(':')) << action.toStdString();
        for (const QString& text : { set.style.casual, set.style.other, set.dictionary.misheard,
                 set.dictionary.corrected, set.snippets.trigger, set.writingTools.before,
                 set.writingTools.after, set.meetings.summary, set.transcribe.note,
                 set.transcribe.summary, set.drafts.text })
            EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_NE(set.dictionary.misheard, set.dictionary.corrected);
        EXPECT_LT(set.writingTools.after.size(), set.writingTools.before.size());
    }
}
