#include "base/PromptV1.h"
#include "core/finishing/CorrectionLearner.h"

#include <gtest/gtest.h>

using namespace lumavert;
using PromptV1::ToneCategory;

struct BundleCase
{
    const char* id;
    ToneCategory category;
};

class ToneCategoryForBundle : public ::testing::TestWithParam<BundleCase>
{
};

TEST_P(ToneCategoryForBundle, ExactIdentifierGivesItsCategory)
{
    EXPECT_EQ(
        PromptV1::toneCategoryForBundleID(QString::fromUtf8(GetParam().id)), GetParam().category)
        << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Table, ToneCategoryForBundle,
    ::testing::Values(BundleCase { "com.apple.mail", ToneCategory::email },
        BundleCase { "com.apple.Mail", ToneCategory::neutral },
        BundleCase { "org.mozilla.Thunderbird", ToneCategory::email },
        BundleCase { "com.hnc.Discord", ToneCategory::workChat },
        BundleCase { "com.slack.Slack", ToneCategory::workChat },
        BundleCase { "com.microsoft.teams", ToneCategory::neutral },
        BundleCase { "org.telegram.desktop", ToneCategory::personalChat },
        BundleCase { "org.signal.Signal", ToneCategory::personalChat },
        BundleCase { "io.alacritty", ToneCategory::code },
        BundleCase { "org.gnome.Terminal", ToneCategory::code },
        BundleCase { "code", ToneCategory::code },
        BundleCase { "com.anthropic.claudefordesktop", ToneCategory::aiChat },
        BundleCase { "", ToneCategory::neutral },
        BundleCase { "org.example.unknown", ToneCategory::neutral }));

TEST(ToneCategoryTest, NoIdentifierIsNeutralAndRawValuesAreExact)
{
    EXPECT_EQ(PromptV1::toneCategoryForBundleID(std::nullopt), ToneCategory::neutral);
    EXPECT_EQ(PromptV1::toneCategoryFromRaw("workChat"), ToneCategory::workChat);
    EXPECT_FALSE(PromptV1::toneCategoryFromRaw("WorkChat"));
    for (ToneCategory category : PromptV1::kAllToneCategories)
        EXPECT_EQ(PromptV1::toneCategoryFromRaw(PromptV1::rawValue(category)), category);
}

TEST(ToneCategoryTest, ChatAndPromptAppFlags)
{
    for (ToneCategory category : PromptV1::kAllToneCategories) {
        const bool chat
            = category == ToneCategory::workChat || category == ToneCategory::personalChat;
        const bool prompt = category == ToneCategory::code || category == ToneCategory::aiChat;
        EXPECT_EQ(PromptV1::isChat(category), chat);
        EXPECT_EQ(PromptV1::isPromptApp(category), prompt);
    }
}

struct SimilarityCase
{
    const char* a;
    const char* b;
    double expected;
};

class CorrectionSimilarity : public ::testing::TestWithParam<SimilarityCase>
{
};

TEST_P(CorrectionSimilarity, OneMinusEditDistanceOverLongerLength)
{
    EXPECT_DOUBLE_EQ(CorrectionLearner::similarity(
                         QString::fromUtf8(GetParam().a), QString::fromUtf8(GetParam().b)),
        GetParam().expected)
        << GetParam().a << " / " << GetParam().b;
}

INSTANTIATE_TEST_SUITE_P(Table, CorrectionSimilarity,
    ::testing::Values(SimilarityCase { "", "", 1.0 }, SimilarityCase { "abc", "", 0.0 },
        SimilarityCase { "kitten", "sitting", 1.0 - 3.0 / 7.0 },
        SimilarityCase { "shivon", "siobhan", 1.0 - 5.0 / 7.0 },
        SimilarityCase { "same", "same", 1.0 },
        // é as e + combining accent is one character.
        SimilarityCase { "cafe\u0301", "cafe", 0.75 },
        SimilarityCase { "👍🏽ok", "👍ok", 2.0 / 3.0 }));
