#include "core/finishing/CorrectionLearner.h"

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::CorrectionLearner;

namespace {

using Kind = Step::Kind;

std::vector<Candidate> pairs(std::initializer_list<std::pair<const char*, const char*>> items)
{
    std::vector<Candidate> result;
    for (const auto& [wrong, right] : items)
        result.push_back({ QString::fromUtf8(wrong), QString::fromUtf8(right) });
    return result;
}

} // namespace

TEST(CorrectionLearner, InsertedSpanNeverOverlapsItsEnds)
{
    EXPECT_EQ(insertedSpan(QString(), QStringLiteral("hello")),
        (InsertedSpan { QString(), QStringLiteral("hello"), QString() }));
    EXPECT_EQ(insertedSpan(QStringLiteral("aa"), QStringLiteral("aaa")),
        (InsertedSpan { QStringLiteral("aa"), QStringLiteral("a"), QString() }));
    EXPECT_EQ(insertedSpan(QStringLiteral("Dear , thanks"), QStringLiteral("Dear Anna, thanks")),
        (InsertedSpan {
            QStringLiteral("Dear "), QStringLiteral("Anna"), QStringLiteral(", thanks") }));
    // An emoji is one character: the split never cuts it in half.
    EXPECT_EQ(insertedSpan(QStringLiteral("x\U0001F600"), QStringLiteral("x\U0001F601\U0001F600")),
        (InsertedSpan {
            QStringLiteral("x"), QStringLiteral("\U0001F601"), QStringLiteral("\U0001F600") }));
}

TEST(CorrectionLearner, EditedSpanNeedsBothEnds)
{
    EXPECT_EQ(editedSpan(QStringLiteral("Hi "), QString(), QStringLiteral("Hi there all")),
        QStringLiteral("there all"));
    EXPECT_EQ(editedSpan(QStringLiteral("Hi "), QStringLiteral("!"), QStringLiteral("Hi Anna!")),
        QStringLiteral("Anna"));
    EXPECT_EQ(
        editedSpan(QStringLiteral("Hi "), QString(), QStringLiteral("Hello there")), std::nullopt);
    EXPECT_EQ(editedSpan(QStringLiteral("Hi "), QStringLiteral("!"), QStringLiteral("Hi Anna.")),
        std::nullopt);
    EXPECT_EQ(
        editedSpan(QStringLiteral("ab"), QStringLiteral("b"), QStringLiteral("ab")), std::nullopt);
}

TEST(CorrectionLearner, WordsAndFoldingKeys)
{
    EXPECT_EQ(tokens(QStringLiteral(" \u201cHello,\u201d  world!\n(ok) -- \u2026 it's")),
        (QStringList { QStringLiteral("Hello"), QStringLiteral("world"), QStringLiteral("ok"),
            QStringLiteral("it's") }));
    EXPECT_EQ(foldKey(QStringLiteral("Caf\u00e9")), QStringLiteral("cafe"));
    EXPECT_EQ(
        foldKey(QStringLiteral("\u0643\u064A\u200C\u0627")), QStringLiteral("\u06A9\u06CC\u0627"));
    EXPECT_DOUBLE_EQ(similarity(QStringLiteral("snoh"), QStringLiteral("snow")), 0.75);
    EXPECT_DOUBLE_EQ(similarity(QString(), QString()), 1.0);
}

TEST(CorrectionLearner, AlignmentPrefersDiagonalThenDeletion)
{
    const QStringList said { QStringLiteral("we"), QStringLiteral("met"), QStringLiteral("john"),
        QStringLiteral("cat"), QStringLiteral("today") };
    const QStringList now { QStringLiteral("we"), QStringLiteral("met"), QStringLiteral("John"),
        QStringLiteral("Zebra"), QStringLiteral("today"), QStringLiteral("ok") };
    const std::vector<Step> expected {
        { Kind::match, 0, 0 },
        { Kind::match, 1, 1 },
        { Kind::casing, 2, 2 },
        { Kind::insert, std::nullopt, 3 },
        { Kind::delete_, 3, std::nullopt },
        { Kind::match, 4, 4 },
        { Kind::insert, std::nullopt, 5 },
    };
    EXPECT_EQ(align(said, now), expected);
    EXPECT_EQ(align({}, { QStringLiteral("a") }),
        (std::vector<Step> { { Kind::insert, std::nullopt, 0 } }));
    EXPECT_EQ(align({ QStringLiteral("a") }, {}),
        (std::vector<Step> { { Kind::delete_, 0, std::nullopt } }));
}

TEST(CorrectionLearner, CandidatesFromEdits)
{
    struct Case
    {
        const char* inserted;
        const char* edited;
        std::vector<Candidate> expected;
    };
    const Case cases[] = {
        { "hello there", "Hello there", {} },
        { "iphone is great", "iPhone is great", pairs({ { "iphone", "iPhone" } }) },
        { "we met john", "we met John", pairs({ { "john", "John" } }) },
        { "we met. john came", "we met. John came", {} },
        { "we saw snoh today", "we saw Snow today", pairs({ { "snoh", "Snow" } }) },
        { "we saw snoh whyte today", "we saw Snow White today",
            pairs({ { "snoh whyte", "Snow White" } }) },
        { "x snoh whyte graen blu y", "x Snow White Green Blue y", {} },
        { "we saw snoh big today", "we saw Snow today", {} },
        { "we saw snoh today", "we saw Snow new today", {} },
        { "we saw snoh", "we saw Snow and then more words", pairs({ { "snoh", "Snow" } }) },
        { "we saw cat today", "we saw Zebra today", {} },
        { "we saw ab today", "we saw a today", {} },
        { "call 5551234 now", "call 555-1235 now", {} },
        { "we met snoh today", "we met Sn,ow today", {} },
        { "we met snoh today", "we met Sn(ow today", {} },
        { "we met snoh today", "we met Sn\"ow today", {} },
        { "let us meet", "let us meeting", {} },
        { "we meet today", "we meeting today", pairs({ { "meet", "meeting" } }) },
        { "x1 snoh m1 whyte m2 graen m3 blu m4 rid m5 yelo m6",
            "x1 Snow m1 white m2 Green m3 blue m4 Red m5 yellow m6",
            pairs({ { "snoh", "Snow" }, { "graen", "Green" }, { "rid", "Red" },
                { "whyte", "white" } }) },
        { "", "anything", {} },
        { "a b c d e", "a", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            candidates(QString::fromUtf8(c.inserted), QString::fromUtf8(c.edited), {}), c.expected)
            << c.inserted << " -> " << c.edited;

    EXPECT_TRUE(candidates(
        QStringLiteral("we met john"), QStringLiteral("we met John"), { QStringLiteral("john") })
                    .empty())
        << "a known word is never proposed";
    const QString longer(61, QLatin1Char('q'));
    EXPECT_TRUE(
        candidates(QStringLiteral("a ") + QString(58, QLatin1Char('q')) + QStringLiteral(" b"),
            QStringLiteral("a ") + longer + QStringLiteral(" b"), {})
            .empty());
}

TEST(CorrectionLearner, TooManyEditedWordsGiveNothing)
{
    const QString said = QStringLiteral("we saw snoh today");
    QString edited = QStringLiteral("we saw Snow today");
    for (int i = 0; i < 31; ++i)
        edited.prepend(QStringLiteral("more "));
    EXPECT_EQ(candidates(said, edited, {}).size(), 0u);
    EXPECT_EQ(
        candidates(QStringLiteral("one two three four five"), QStringLiteral("Five"), {}).size(),
        0u);
}

TEST(CorrectionLearner, LongDictationFindsItsOneCorrection)
{
    QStringList words;
    for (int i = 0; i < 600; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    QStringList edited = words;
    edited[301] = QStringLiteral("Kubernetes");
    words[301] = QStringLiteral("kubernetis");
    EXPECT_EQ(candidates(words.join(QLatin1Char(' ')), edited.join(QLatin1Char(' ')), {}),
        pairs({ { "kubernetis", "Kubernetes" } }));
}

TEST(CorrectionLearner, WorthAsking)
{
    struct Case
    {
        const char* right;
        bool worth;
    };
    const Case cases[] = {
        { "meeting", false },
        { "good,", false },
        { "the meeting", false },
        { "Kubernetes", true },
        { "the Kubernetes", true },
        { "iPhone", true },
        { "\u06AF\u0644", true },
        { " ", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(worthAsking({ QStringLiteral("x"), QString::fromUtf8(c.right) }), c.worth)
            << c.right;
}
