#include "core/finishing/WordJudge.h"
#include "core/finishing/LearningLedger.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <gtest/gtest.h>

using namespace lumavert;
using CorrectionLearner::Candidate;

TEST(WordJudge, PromptListsEveryCorrection)
{
    const std::vector<Candidate> candidates { { QStringLiteral("cooper netties"),
                                                  QStringLiteral("Kubernetes") },
        { QStringLiteral("snoh"), QStringLiteral("Snow") } };
    EXPECT_EQ(WordJudge::prompt(candidates),
        QStringLiteral(
            "Right after dictating, the user corrected these words (what the speech model wrote "
            "\u2192 what they meant):\ncooper netties \u2192 Kubernetes\nsnoh \u2192 Snow\n\n"
            "Which corrected words belong in their personal dictionary, so speech recognition "
            "spells them right next time? Yes: names of people, places, companies and products, "
            "technical terms, and uncommon words or spellings in any language. No: ordinary words "
            "fixed for grammar or a different choice of word (\"their \u2192 there\", \"a \u2192 "
            "the\", \"great \u2192 good\"), and anything that looks like a typo or a half-typed "
            "word.\nReply with JSON only: {\"accepted\": [\"the corrected words to add, exactly as "
            "written above\"]}"));
}

TEST(WordJudge, AcceptedReadsOnlyTheExpectedShape)
{
    const std::vector<Candidate> candidates { { QStringLiteral("a"), QStringLiteral("Kubernetes") },
        { QStringLiteral("b"), QStringLiteral("Snow") },
        { QStringLiteral("c"), QStringLiteral("Figma") } };
    struct Case
    {
        const char* reply;
        QStringList accepted;
    };
    const Case cases[] = {
        { "Sure! {\"accepted\": [\"Figma\", \"Kubernetes \"]} Hope it helps.",
            { QStringLiteral("Kubernetes"), QStringLiteral("Figma") } },
        { "{\"accepted\": [\"snow\", \"Unsent\"]}", {} },
        { "accepted: Figma", {} },
        { "{\"words\": [\"Figma\"]}", {} },
        { "} {\"accepted\": [\"Figma\"]", {} },
        { "{\"accepted\": [\"Figma\", 3]}", {} },
        { "{\"accepted\": \"Figma\"}", {} },
        { "{\"accepted\": [\"\\tSnow\\n\"]}", {} },
    };
    for (const Case& c : cases) {
        QStringList rights;
        for (const Candidate& candidate :
            WordJudge::accepted(QString::fromUtf8(c.reply), candidates))
            rights.append(candidate.right);
        EXPECT_EQ(rights, c.accepted) << c.reply;
    }
}

TEST(LearningLedger, RejectedWordsAreStoredOnceSortedAndLowerCased)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    const LearningLedger ledger { defaults };
    ledger.reject(QStringLiteral("Foo"));
    ledger.reject(QStringLiteral("Foo"));
    ledger.reject(QStringLiteral("Bar"));
    EXPECT_EQ(defaults->stringArray(QStringLiteral("learnedWordsRejected")),
        (QStringList { QStringLiteral("bar"), QStringLiteral("foo") }));
    EXPECT_TRUE(ledger.isRejected(QStringLiteral("FOO")));
    ledger.unreject(QStringLiteral("Foo"));
    EXPECT_FALSE(ledger.isRejected(QStringLiteral("foo")));
    EXPECT_EQ(defaults->stringArray(QStringLiteral("learnedWordsRejected")),
        QStringList { QStringLiteral("bar") });

    defaults->set(QStringLiteral("learnedWordsRejected"), QStringLiteral("foo"));
    EXPECT_FALSE(ledger.isRejected(QStringLiteral("foo"))) << "another type reads as empty";
    ledger.reject(QStringLiteral("Baz"));
    EXPECT_EQ(defaults->stringArray(QStringLiteral("learnedWordsRejected")),
        QStringList { QStringLiteral("baz") });
}
