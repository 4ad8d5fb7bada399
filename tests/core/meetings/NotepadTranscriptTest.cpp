#include "core/meetings/NotepadTranscript.h"

#include "core/cloud/LiveTranslateLanguages.h"

#include <QSet>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using NotepadTranscript::Turn;

Meeting::Segment line(const QString& speaker, const QString& text)
{
    return { speaker, text, 12.0 };
}

const std::vector<Meeting::Segment> talk {
    line(QStringLiteral("A"), QStringLiteral("hi")),
    line(QStringLiteral("A"), QStringLiteral("there")),
    line(QStringLiteral("B"), QStringLiteral("yes")),
    line(QStringLiteral("A"), QStringLiteral("ok")),
};

struct TurnCase
{
    const char* name;
    std::vector<Meeting::Segment> lines;
    QString search;
    std::vector<Turn> expected;
};

class NotepadTurnsTest : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(NotepadTurnsTest, GroupsTheLinesTheSearchKeeps)
{
    EXPECT_EQ(NotepadTranscript::turns(GetParam().lines, GetParam().search), GetParam().expected);
}

const QString cafeAccented = QStringLiteral("Caf\u00e9 at noon");

INSTANTIATE_TEST_SUITE_P(Cases, NotepadTurnsTest,
    ::testing::Values(
        TurnCase { "consecutiveLinesJoinAndAReturningSpeakerStartsAnew", talk, {},
            { { 0, "A", { "hi", "there" } }, { 1, "B", { "yes" } }, { 2, "A", { "ok" } } } },
        TurnCase { "searchIgnoresCaseAndSurroundingSpaces", talk, QStringLiteral(" \tHI  "),
            { { 0, "A", { "hi" } } } },
        TurnCase {
            "searchFindsASpeakerName", talk, QStringLiteral("b"), { { 0, "B", { "yes" } } } },
        TurnCase { "aLineBreakInTheSearchIsKept", talk, QStringLiteral("hi\n"), {} },
        TurnCase { "linesSeparatedOnlyByFilteredOnesJoin",
            { line("A", "plan one"), line("B", "lunch"), line("A", "plan two") },
            QStringLiteral("plan"), { { 0, "A", { "plan one", "plan two" } } } },
        TurnCase { "accentsMustMatch", { line("A", cafeAccented) }, QStringLiteral("cafe"), {} },
        TurnCase { "capitalsFindAccentedSmallLetters", { line("A", cafeAccented) },
            QStringLiteral("CAF\u00c9"), { { 0, "A", { cafeAccented } } } },
        TurnCase { "speakersDifferingInCaseAreTwoTurns", { line("Sam", "a"), line("sam", "b") }, {},
            { { 0, "Sam", { "a" } }, { 1, "sam", { "b" } } } },
        TurnCase { "aTrailingSpaceMakesAnotherSpeaker", { line("Sam", "a"), line("Sam ", "b") }, {},
            { { 0, "Sam", { "a" } }, { 1, "Sam ", { "b" } } } },
        TurnCase { "canonicallyEquivalentNamesAreOneSpeaker",
            { line(QStringLiteral("Jos\u00e9"), "a"), line(QStringLiteral("Jose\u0301"), "b") }, {},
            { { 0, QStringLiteral("Jos\u00e9"), { "a", "b" } } } },
        TurnCase { "noLinesNoTurns", {}, {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotepadTurnsLongCallTest, ThreeThousandLinesKeepEveryMatchInOrder)
{
    // Speakers take turns in runs of one to three lines; every seventh line names the budget,
    // every eleventh with capitals and an accent that the search must not drop.
    std::vector<Meeting::Segment> call;
    std::vector<int> expected;
    const QStringList speakers { QStringLiteral("You"), QStringLiteral("Ana"),
        QStringLiteral("Ben") };
    for (int i = 0; i < 3000; ++i) {
        QString text = QStringLiteral("line %1 about the plan").arg(i);
        if (i % 7 == 0) {
            text += QStringLiteral(" and the BUDGET");
            expected.push_back(i);
        }
        if (i % 11 == 0)
            text += QStringLiteral(" budgét");
        call.push_back({ speakers[(i / 3 + i % 2) % 3], text, double(i) });
    }
    const auto all = NotepadTranscript::turns(call, {});
    qsizetype lines = 0;
    for (size_t t = 0; t < all.size(); ++t) {
        EXPECT_EQ(all[t].id, int(t));
        if (t > 0) {
            EXPECT_NE(all[t].speaker, all[t - 1].speaker);
        }
        lines += all[t].lines.size();
    }
    EXPECT_EQ(lines, 3000);

    const auto found = NotepadTranscript::turns(call, QStringLiteral(" budget "));
    std::vector<int> kept;
    for (size_t t = 0; t < found.size(); ++t) {
        EXPECT_EQ(found[t].id, int(t));
        if (t > 0) {
            EXPECT_NE(found[t].speaker, found[t - 1].speaker);
        }
        for (const QString& text : found[t].lines)
            kept.push_back(text.section(u' ', 1, 1).toInt());
    }
    EXPECT_EQ(kept, expected);
}

TEST(NotepadTranscriptCopyTest, OneEntryPerTurnWithItsLinesJoinedBySpaces)
{
    EXPECT_EQ(NotepadTranscript::copyText(NotepadTranscript::turns(talk, {})),
        QStringLiteral("A: hi there\nB: yes\nA: ok"));
    EXPECT_EQ(NotepadTranscript::copyText(NotepadTranscript::turns(talk, QStringLiteral("e"))),
        QStringLiteral("A: there\nB: yes"));
    EXPECT_EQ(NotepadTranscript::copyText(std::vector<Turn> {}), QString());
}

TranslatedTranscript translation()
{
    TranslatedTranscript t(QStringLiteral("de"));
    t.rows = {
        { 1, QStringLiteral("Ana"), 1, QStringLiteral("Hola a todos"),
            QStringLiteral("Hallo zusammen"), {} },
        { 2, QStringLiteral("Ben"), 4, QStringLiteral(" \n"), QStringLiteral(""), {} },
        { 3, QStringLiteral("Ana"), 7, QStringLiteral("Gracias"), QStringLiteral(""), {} },
    };
    return t;
}

TEST(NotepadTranscriptCopyTest, TranslationCopiesEveryNonBlankRowUnfiltered)
{
    EXPECT_EQ(
        NotepadTranscript::copyText(translation()), QStringLiteral("Ana: Hallo zusammen\nAna: "));
}

TEST(NotepadTranslatedRowsTest, SearchesTheTranslationThenTheSpokenTextNeverTheSpeaker)
{
    const auto ids = [](const std::vector<TranslatedTranscript::Row>& rows) {
        std::vector<qint64> kept;
        for (const auto& row : rows)
            kept.push_back(row.id);
        return kept;
    };
    const TranslatedTranscript t = translation();
    EXPECT_EQ(ids(NotepadTranscript::translatedRows(t, {})), (std::vector<qint64> { 1, 3 }));
    EXPECT_EQ(ids(NotepadTranscript::translatedRows(t, QStringLiteral(" HALLO "))),
        (std::vector<qint64> { 1 }));
    EXPECT_EQ(ids(NotepadTranscript::translatedRows(t, QStringLiteral("gracias"))),
        (std::vector<qint64> { 3 }));
    EXPECT_TRUE(NotepadTranscript::translatedRows(t, QStringLiteral("Ana")).empty());
}

TEST(NotepadTranslationLanguagesTest, SuggestedFirstOncePerCodeUpToTheLimit)
{
    const QStringList offered = NotepadTranscript::liveTranslationLanguages(
        { QStringLiteral("de-AT"), QStringLiteral("xx-YY"), QStringLiteral("en-US"),
            QStringLiteral("en-GB"), QStringLiteral("fa-IR") });
    ASSERT_GE(offered.size(), 3);
    // Kept as written, the unsupported one skipped, a second English dropped.
    EXPECT_EQ(offered.mid(0, 3),
        (QStringList {
            QStringLiteral("de-AT"), QStringLiteral("en-US"), QStringLiteral("fa-IR") }));
    EXPECT_LE(offered.size(), 40);
    QSet<QString> codes;
    for (const QString& tag : offered) {
        const auto code = LiveTranslateLanguages::code(tag);
        ASSERT_TRUE(code.has_value()) << tag.toStdString();
        EXPECT_FALSE(codes.contains(*code)) << tag.toStdString();
        codes.insert(*code);
    }
    EXPECT_EQ(NotepadTranscript::liveTranslationLanguages({}, 3).size(), 3);
}

TEST(NotepadTranslationStatusTest, TextOfEachStatus)
{
    const std::optional<QString> german = QStringLiteral("de-DE");
    const struct
    {
        TranslateStatus status;
        std::optional<QString> target;
        QString text;
    } cases[] = {
        { TranslateStatus::off(), german, {} },
        { TranslateStatus::waiting(), german,
            QStringLiteral("Into German as soon as someone speaks") },
        { TranslateStatus::waiting(), std::nullopt,
            QStringLiteral("Into your language as soon as someone speaks") },
        { TranslateStatus::connecting(), german, QStringLiteral("Connecting…") },
        { TranslateStatus::live(), german, QStringLiteral("Into German, live") },
        { TranslateStatus::failed(QStringLiteral("The key was refused.")), german,
            QStringLiteral("The key was refused.") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotepadTranscript::statusText(c.status, c.target), c.text)
            << c.text.toStdString();
}

} // namespace
} // namespace lumavert
