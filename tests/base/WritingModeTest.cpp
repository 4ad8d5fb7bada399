#include "base/WritingMode.h"
#include "core/foundation/WritingPlace.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(WritingModeTest, RawValuesAreExactAndOnlyExactLeavesCleanUpOff)
{
    EXPECT_EQ(writingModeFromRaw("polished"), WritingMode::polished);
    EXPECT_FALSE(writingModeFromRaw("Exact"));
    EXPECT_FALSE(writingPlaceFromRaw("Chat"));
    EXPECT_EQ(writingPlaceFromRaw("anywhere"), WritingPlace::anywhere);
    EXPECT_FALSE(cleansUp(WritingMode::exact));
    EXPECT_TRUE(cleansUp(WritingMode::clean));
    EXPECT_TRUE(cleansUp(WritingMode::polished));
}

struct PracticeCase
{
    WritingPlace place;
    const char* result;
    bool corrected;
};

class WritingPlaceCheck : public ::testing::TestWithParam<PracticeCase>
{
};

TEST_P(WritingPlaceCheck, CorrectionAppliedOrNot)
{
    EXPECT_EQ(WritingPlaces::isCorrected(QString::fromUtf8(GetParam().result), GetParam().place),
        GetParam().corrected)
        << rawValue(GetParam().place).toStdString() << ": " << GetParam().result;
}

INSTANTIATE_TEST_SUITE_P(Table, WritingPlaceCheck,
    ::testing::Values(PracticeCase { WritingPlace::chat, "hey can we push standup to 10:30", true },
        PracticeCase { WritingPlace::chat, "hey can we push standup to 10, actually 10:30", false },
        PracticeCase { WritingPlace::chat, "push standup to 10.30?", true },
        PracticeCase { WritingPlace::email, "Hi Sam, let's meet Thursday at 3. Thanks", true },
        PracticeCase { WritingPlace::email, "let's meet Thursday at three", true },
        PracticeCase { WritingPlace::email, "Thursday at 2, no 3", false },
        PracticeCase { WritingPlace::email, "meet at 3", false },
        PracticeCase { WritingPlace::notes, "Oat milk, bananas, dark chocolate", true },
        PracticeCase { WritingPlace::notes, "white chocolate, dark chocolate", false },
        PracticeCase { WritingPlace::notes, "dark-chocolate bar", true },
        PracticeCase { WritingPlace::ai, "toast in five lines", true },
        PracticeCase { WritingPlace::ai, "toast in 5 lines, not 3", false },
        PracticeCase { WritingPlace::anywhere, "Let's meet at 2 PM.", true },
        PracticeCase { WritingPlace::anywhere, "Let's meet at 2pm.", true },
        PracticeCase { WritingPlace::anywhere, "Let's meet at 1pm", false },
        // Persian and Arabic-Indic digits count as ASCII ones.
        PracticeCase { WritingPlace::anywhere, "ساعت ۲pm", true },
        PracticeCase { WritingPlace::chat, "standup ١٠:٣٠", true },
        // One token is never enough.
        PracticeCase { WritingPlace::anywhere, "2pm", false }));

TEST(WritingPlaceTest, TokensSplitAtNonAlphanumericsAndKeepMarks)
{
    EXPECT_EQ(WritingPlaces::tokens("10:30 2pm"), (QStringList { "10", "30", "2pm" }));
    EXPECT_EQ(WritingPlaces::tokens("  Café—DARK  "), (QStringList { "café", "dark" }));
    // A combining accent stays part of its word.
    EXPECT_EQ(WritingPlaces::tokens("cafe\u0301 ok"), (QStringList { "cafe\u0301", "ok" }));
    EXPECT_TRUE(WritingPlaces::tokens(" ,.; ").isEmpty());
}

TEST(WritingPlaceTest, PhraseMustBeAContiguousRun)
{
    const QStringList t { "a", "b", "c" };
    EXPECT_TRUE(WritingPlaces::containsPhrase(t, { "b", "c" }));
    EXPECT_FALSE(WritingPlaces::containsPhrase(t, { "a", "c" }));
    EXPECT_FALSE(WritingPlaces::containsPhrase(t, {}));
    EXPECT_FALSE(WritingPlaces::containsPhrase(t, { "a", "b", "c", "d" }));
}

TEST(WritingPlaceTest, SuggestsChatWhenAWorkChatAppIsInstalled)
{
    EXPECT_EQ(WritingPlaces::suggested({}), WritingPlace::anywhere);
    EXPECT_EQ(WritingPlaces::suggested({ "org.gnome.Terminal" }), WritingPlace::anywhere);
    EXPECT_EQ(WritingPlaces::suggested({ "com.microsoft.teams" }), WritingPlace::chat);
    EXPECT_EQ(WritingPlaces::suggested({ "com.slack.Slack" }), WritingPlace::chat);
}
