#include "core/insights/Celebration.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct TextCase
{
    Celebration celebration;
    const char* text;
};

class CelebrationTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(CelebrationTextTest, ReadsAsASentence)
{
    EXPECT_EQ(GetParam().celebration.text(), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, CelebrationTextTest,
    ::testing::Values(TextCase { { Celebration::Words { 10'000, 4 * 3600 + 600 } },
                          "10,000 words dictated — about 4 hours saved" },
        TextCase { { Celebration::Words { 1'000, 25 * 60 } },
            "1,000 words dictated — about 25 minutes saved" },
        TextCase { { Celebration::Words { 1'000, 59 } }, "1,000 words dictated" },
        TextCase {
            { Celebration::Words { 1'000, 3600 } }, "1,000 words dictated — about 1 hour saved" },
        TextCase { { Celebration::Streak { 7 } }, "7 days in a row — keep it going" },
        TextCase { { Celebration::ActiveDays { 100 } }, "You've dictated on 100 days" },
        TextCase { { Celebration::Recap { { QDate(2026, 12, 7), 2'340, 48, 5 } } },
            "Last week: 2,340 words in 48 dictations" },
        TextCase { { Celebration::Recap { { QDate(2026, 12, 7), 1, 1, 1 } } },
            "Last week: 1 word in 1 dictation" }));

} // namespace
} // namespace lumavert
