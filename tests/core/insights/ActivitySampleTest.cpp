#include "core/insights/ActivitySample.h"

#include "core/history/DictationRecord.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

DictationRecord record(std::optional<QString> code, std::optional<QString> cleaned)
{
    DictationRecord row;
    row.id = QStringLiteral("A");
    row.startedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    row.status = QStringLiteral("inserted");
    row.errorCode = std::move(code);
    row.cleanedTranscript = std::move(cleaned);
    row.durationSeconds = 4;
    return row;
}

struct KindCase
{
    const char* code;
    bool counted;
};

class ActivitySampleKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(ActivitySampleKindTest, OnlyDictationsCount)
{
    const auto samples = ActivitySample::fromRecords(
        { record(QString::fromLatin1(GetParam().code), QStringLiteral("three short words")) });
    EXPECT_EQ(samples.size(), GetParam().counted ? 1u : 0u) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ActivitySampleKindTest,
    ::testing::Values(KindCase { "voice_edit", false }, KindCase { "voice_edit_failed", false },
        KindCase { "ask", false }, KindCase { "ask_offline", false }, KindCase { "agent", false },
        KindCase { "agent_write", false }, KindCase { "reply", false },
        KindCase { "instruction", false }, KindCase { "dictated_reply", false },
        KindCase { "snippet", true }, KindCase { "", true }));

TEST(ActivitySampleTest, CarriesWordsAndSecondsAndSkipsEmptyRows)
{
    const auto samples
        = ActivitySample::fromRecords({ record(std::nullopt, QStringLiteral("one two three")),
            record(std::nullopt, std::nullopt), record(std::nullopt, QStringLiteral("  ")) });
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].words, 3);
    EXPECT_DOUBLE_EQ(samples[0].seconds, 4);
}

} // namespace
} // namespace lumavert
