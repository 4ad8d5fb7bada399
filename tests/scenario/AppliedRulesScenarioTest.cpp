#include "core/foundation/DictionaryStore.h"
#include "tests/scenario/DictationScenario.h"

namespace lumavert::test {
namespace {

class AppliedRulesScenario : public DictationScenario
{
};

// The record names the dictionary's replacement rules that match what the speech model heard,
// in the dictionary's order; entries without a misspelling are no rules.
TEST_F(AppliedRulesScenario, TheRecordNamesTheRulesThatFireOnTheHeardWords)
{
    struct Case
    {
        const char* name;
        QString raw;
        QString cleaned;
        std::optional<QStringList> applied;
    };
    const Case cases[] = {
        { "both, in dictionary order", QStringLiteral("kuberneats runs lumaverd"),
            QStringLiteral("Kubernetes runs Lumavert."),
            QStringList { QStringLiteral("lumaverd \u2192 Lumavert"),
                QStringLiteral("kuberneats \u2192 Kubernetes") } },
        { "one", QStringLiteral("try lumaverd"), QStringLiteral("Try Lumavert."),
            QStringList { QStringLiteral("lumaverd \u2192 Lumavert") } },
        { "none fires", QStringLiteral("nothing here"), QStringLiteral("Nothing here."),
            std::nullopt },
        // Only the heard words count: a misspelling that the clean-up wrote is no fired rule.
        { "only in the cleaned text", QStringLiteral("hello"), QStringLiteral("lumaverd"),
            std::nullopt },
        { "part of a longer word", QStringLiteral("lumaverdian"), QStringLiteral("Lumaverdian."),
            std::nullopt },
        { "plural", QStringLiteral("two lumaverds"), QStringLiteral("Two Lumaverts."),
            QStringList { QStringLiteral("lumaverd \u2192 Lumavert") } },
    };
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Lumavert"), QStringLiteral("lumaverd")));
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Kubernetes"), QStringLiteral("kuberneats")));
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Qt")));
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transcription->script.push_back(FakeTranscriptionService::success(c.raw, c.cleaned));
        const QString folder = press();
        release();
        const auto meta = record(folder);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->appliedRules, c.applied);
        // The transcript itself is left as it came.
        EXPECT_EQ(meta->cleanedTranscript, std::optional(c.cleaned));
        ASSERT_FALSE(inserter->calls.empty());
        EXPECT_EQ(inserter->calls.back().text, c.cleaned);
    }
}

TEST_F(AppliedRulesScenario, AnAskSessionRecordsItsFiredRulesToo)
{
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Lumavert"), QStringLiteral("lumaverd")));
    transcription->script.push_back(FakeTranscriptionService::success(
        QStringLiteral("what is lumaverd"), QStringLiteral("What is Lumavert?")));
    make();
    ASSERT_TRUE(coordinator->beginAsk());
    const QString folder = coordinator->activeSessionFolder().value_or(QString());
    settle();
    release();

    const auto meta = record(folder);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->errorCode, std::optional(QStringLiteral("ask")));
    EXPECT_EQ(meta->appliedRules,
        std::optional(QStringList { QStringLiteral("lumaverd \u2192 Lumavert") }));
}

} // namespace
} // namespace lumavert::test
