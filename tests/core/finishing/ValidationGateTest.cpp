#include "core/finishing/ValidationGate.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word%1").arg(QChar(u'a' + i));
    return list.join(u' ');
}

} // namespace

TEST(ValidationGate, VerdictTable)
{
    struct Case
    {
        QString raw;
        QString cleaned;
        std::optional<QString> reason; // none: accepted
    };
    const QString ten = words(10);
    const Case cases[] = {
        { "see you at noon", "", "empty_output" },
        { "", "", std::nullopt },
        { "see you at noon", "?!.", "empty_output" },
        { "meet at three", "Sure! Here is the cleaned text: Meet at 3.", "answer_pattern" },
        { "", "Okay.", "answer_pattern" },
        { "sure I can come", "Sure, I can come.", std::nullopt },
        { "meet at three", " Sure meet at 3", std::nullopt },
        { "the language model is slow today", "The language model is slow today.",
            "ai_selfreference" },
        { "I have two dogs", "I have 2 dogs.", std::nullopt },
        // Half the words shared is enough.
        { "twenty one pilots", "21 pilots", std::nullopt },
        { ten, ten + " x1 x2 x3 x4 x5 x6 x7", "expansion_ratio_1.70" },
        { ten, words(1), "shrink_ratio_0.10" },
        // Five raw words: no shrink test; one shared word keeps it.
        { words(5), words(1), std::nullopt },
        // Two raw words: no expansion test; the divergence test decides.
        { "hello there", "completely different words making up a whole new sentence here",
            "content_divergence_c0.00_t0.25" },
        { "please send the report by friday", "Please send the report by Friday.", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto verdict = ValidationGate::validate(c.raw, c.cleaned);
        EXPECT_EQ(verdict.accepted, !c.reason.has_value()) << qPrintable(c.cleaned);
        EXPECT_EQ(verdict.reason, c.reason) << qPrintable(c.cleaned);
    }
}

TEST(ValidationGate, DivergenceNeedsBothLowShareAndLowSimilarity)
{
    // No shared word, but most letter triples: spelling fixes pass.
    const auto spelled = ValidationGate::validate(QStringLiteral("teh pakages arived yesterdy"),
        QStringLiteral("the packages arrived yesterday"));
    EXPECT_TRUE(spelled.accepted) << qPrintable(spelled.reason.value_or(QString()));
    // No shared word and fewer triples than 0.55: rejected with both figures.
    EXPECT_EQ(ValidationGate::validate(QStringLiteral("recieve teh pakage tomorow"),
                  QStringLiteral("receive the package tomorrow"))
                  .reason,
        QStringLiteral("content_divergence_c0.00_t0.48"));
    EXPECT_DOUBLE_EQ(ValidationGate::similarity(QStringLiteral("ab"), QStringLiteral("a b")), 1);
    EXPECT_DOUBLE_EQ(ValidationGate::similarity(QString(), QString()), 1);
    EXPECT_DOUBLE_EQ(ValidationGate::similarity(QString(), QStringLiteral("x")), 0);
    EXPECT_EQ(ValidationGate::trigrams(QStringLiteral("abcd")),
        (QSet<QString> { QStringLiteral("abc"), QStringLiteral("bcd") }));
}

TEST(ValidationGate, NumberWordsBecomeDigitsAsWholeWords)
{
    EXPECT_EQ(ValidationGate::normalizeNumbers(QStringLiteral("Twenty ONE and someone, tenth")),
        QStringLiteral("20 1 and someone, tenth"));
    EXPECT_EQ(ValidationGate::contentWords(QStringLiteral("It's two-thirty!")),
        (QStringList { "it", "s", "2", "30" }));
}

TEST(ValidationGate, StripArtifacts)
{
    const std::pair<QString, QString> table[] = {
        { "```text\nhello there\n```", "hello there" },
        { "  ```\nplain\n```  ", "plain" },
        { "CLEAN: Transcript: hello", "hello" },
        { "Clean:\n  hi", "hi" },
        { "\"hello\"", "hello" },
        { "\"", "\"" },
        { "\" padded \"", " padded " },
        { "  just text \n", "just text" },
    };
    for (const auto& [reply, expected] : table)
        EXPECT_EQ(ValidationGate::stripArtifacts(reply), expected) << qPrintable(reply);
}
