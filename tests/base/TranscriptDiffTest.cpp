#include "base/TranscriptDiff.h"

#include <gtest/gtest.h>

#include <random>

using namespace lumavert;
using TranscriptDiff::Segment;

namespace {

struct DiffCase
{
    const char* name;
    QString spoken;
    QString finished;
    QList<Segment> expected;
};

class TranscriptDiffSegments : public ::testing::TestWithParam<DiffCase>
{
};

// The table walk exactly as written out: full integer table, ties leave the spoken token.
std::vector<bool> referenceMask(
    const QList<TranscriptDiff::Token>& v, const QList<TranscriptDiff::Token>& c)
{
    const size_t n = v.size(), m = c.size();
    std::vector<std::vector<int>> L(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            L[i][j] = v[i - 1].key == c[j - 1].key ? L[i - 1][j - 1] + 1
                                                   : std::max(L[i - 1][j], L[i][j - 1]);
    std::vector<bool> kept(n, false);
    size_t i = n, j = m;
    while (i > 0 && j > 0) {
        if (v[i - 1].key == c[j - 1].key) {
            kept[i - 1] = true;
            --i;
            --j;
        } else if (L[i - 1][j] < L[i][j - 1]) {
            --j;
        } else {
            --i;
        }
    }
    return kept;
}

} // namespace

TEST_P(TranscriptDiffSegments, SplitsSpokenTextIntoKeptAndCutRuns)
{
    EXPECT_EQ(
        TranscriptDiff::segments(GetParam().spoken, GetParam().finished), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TranscriptDiffSegments,
    ::testing::Values(DiffCase { "fillerCut", "um so let's meet at 3", "Let's meet at 3.",
                          { { "um so ", true }, { "let's meet at 3", false } } },
        DiffCase { "correctionCut", "at 2 actually 3", "At 3.",
            { { "at ", false }, { "2 actually ", true }, { "3", false } } },
        DiffCase { "nothingInCommonKeepsAll", "bonjour tout le monde", "hello everyone",
            { { "bonjour tout le monde", false } } },
        DiffCase { "emptySpoken", "", "anything", {} },
        DiffCase {
            "emptyFinishedKeepsAllWithLeadingSpace", "  so yes", "", { { "  so yes", false } } },
        DiffCase { "leadingSpaceDroppedTrailingKept", "  um hi there \n", "Hi there.",
            { { "um ", true }, { "hi there \n", false } } },
        DiffCase { "tieKeepsTheFirstWord", "a b", "b a", { { "a ", false }, { "b", true } } },
        DiffCase { "loneDashMatchesOtherPunctuation", "wait — no", "Wait ... no",
            { { "wait — no", false } } },
        DiffCase { "dashCutWhenFinishedHasNoPunctuationWord", "yes — yes", "yes",
            { { "yes — ", true }, { "yes", false } } },
        DiffCase { "whitespaceOnlySpoken", "   ", "word", { { "   ", false } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranscriptDiffTest, TokensCarryTheirFollowingWhitespaceAndKeys)
{
    const auto tokens = TranscriptDiff::tokens(" Let's\tgo,  NOW!\n");
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[0], (TranscriptDiff::Token { "Let's\t", "lets" }));
    EXPECT_EQ(tokens[1], (TranscriptDiff::Token { "go,  ", "go" }));
    EXPECT_EQ(tokens[2], (TranscriptDiff::Token { "NOW!\n", "now" }));
    EXPECT_EQ(TranscriptDiff::tokens("  "), (QList<TranscriptDiff::Token> { { "  ", "" } }));
    EXPECT_EQ(TranscriptDiff::key(QStringLiteral("Café’s")), QStringLiteral("cafés"));
    EXPECT_EQ(TranscriptDiff::key(QStringLiteral("3.")), QStringLiteral("3"));
}

TEST(TranscriptDiffTest, MaskAgreesWithTheFullTableOnRandomTexts)
{
    // A small vocabulary makes ties and repeated words frequent.
    std::mt19937 random(7);
    const QStringList words { "a", "b", "c", "um", "A.", "—" };
    const auto text = [&](int length) {
        QStringList out;
        for (int k = 0; k < length; ++k)
            out << words[random() % words.size()];
        return out.join(' ');
    };
    for (int round = 0; round < 500; ++round) {
        const auto v = TranscriptDiff::tokens(text(random() % 14));
        const auto c = TranscriptDiff::tokens(text(random() % 14));
        ASSERT_EQ(TranscriptDiff::keptMask(v, c), referenceMask(v, c)) << "round " << round;
    }
}

TEST(TranscriptDiffTest, ThirtyMinuteDictationGivesTheExactRuns)
{
    // About 4,500 spoken words with a filler every fifth word; the finished text drops them.
    QStringList spoken, finished;
    for (int k = 0; k < 4500; ++k) {
        const QString word = QStringLiteral("word%1 ").arg(k % 97);
        spoken << word;
        finished << word;
        if (k % 5 == 4)
            spoken << QStringLiteral("um ");
    }
    const QString spokenText = spoken.join(QString());
    const QString finishedText = finished.join(QString());
    const auto segments = TranscriptDiff::segments(spokenText, finishedText);

    ASSERT_EQ(segments.size(), 2 * 900);
    QString rebuilt;
    for (int s = 0; s < segments.size(); ++s) {
        EXPECT_EQ(segments[s].isCut, s % 2 == 1) << s;
        if (s % 2 == 1) {
            EXPECT_EQ(segments[s].text, "um ") << s;
        }
        rebuilt += segments[s].text;
    }
    EXPECT_EQ(rebuilt, spokenText);
}
