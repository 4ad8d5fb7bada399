#include "core/insights/InsightsTile.h"

#include <QSet>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Report = InsightsReport;

InsightsTile only(const InsightsReport& report)
{
    const auto tiles = InsightsTile::tiles(report);
    EXPECT_EQ(tiles.size(), 1u);
    return tiles.empty() ? InsightsTile {} : tiles.front();
}

TEST(InsightsTileTest, NoSectionsGiveNoTiles)
{
    EXPECT_TRUE(InsightsTile::tiles(Report {}).empty());
}

TEST(InsightsTileTest, Dictation)
{
    Report report;
    report.dictation = Report::Dictation { 1234, 1, 0, std::nullopt, 0 };
    EXPECT_EQ(
        only(report), (InsightsTile { "Dictation", "mic", "1,234", "words, in 1 dictation", {} }));
    report.dictation = Report::Dictation { 5000, 12, 1, std::nullopt, 60 };
    EXPECT_EQ(only(report).lines,
        (QStringList { "1 app", QString::fromUtf8("60 wpm, 1.5\u00D7 your typing") }));
    report.dictation = Report::Dictation { 5000, 12, 3, QStringLiteral("Mail"), 0 };
    EXPECT_EQ(only(report).caption, QStringLiteral("words, in 12 dictations"));
    EXPECT_EQ(
        only(report).lines, (QStringList { QString::fromUtf8("3 apps \u00B7 most in Mail") }));
}

TEST(InsightsTileTest, WrittenForYou)
{
    const struct
    {
        Report::Written written;
        InsightsTile tile;
    } cases[] = {
        { { 0, 0, 0 }, { "Written for you", "envelope", "0", "edits to text you wrote", {} } },
        { { 0, 0, 1 }, { "Written for you", "envelope", "1", "edit to text you wrote", {} } },
        { { 1, 1, 1 },
            { "Written for you", "envelope", "1", "reply, email or draft",
                { "1 word you didn't type", "1 edit to text you wrote" } } },
        { { 3, 2500, 0 },
            { "Written for you", "envelope", "3", "replies, emails and drafts",
                { "2,500 words you didn't type" } } },
    };
    for (const auto& c : cases) {
        Report report;
        report.written = c.written;
        EXPECT_EQ(only(report), c.tile);
    }
}

TEST(InsightsTileTest, AnswersMeetingsAndTranscribe)
{
    Report report;
    report.answers = Report::Answers { 4, 1, 0, 3 };
    EXPECT_EQ(only(report),
        (InsightsTile { "Answers", "sparkles", "4", "questions answered",
            { "1 about your screen", "3 from your notes and meetings" } }));

    report = {};
    report.meetings = Report::Meetings { 1, 29, 1, 2 };
    EXPECT_EQ(only(report),
        (InsightsTile {
            "Meetings", "person.2", "1", "meeting", { "1 next step captured", "2 decisions" } }));
    report.meetings = Report::Meetings { 2, 3900, 0, 0 };
    EXPECT_EQ(only(report).caption, QStringLiteral("meetings, 1 h 5 m"));

    report = {};
    report.transcribe = Report::Transcribe { 1, 2700, 2, 1 };
    EXPECT_EQ(only(report),
        (InsightsTile { "Transcribe", "waveform", "1", "voice message or recording",
            { "45 m of audio read, not played", "2 translated", "1 reply written" } }));
}

TEST(InsightsTileTest, Learning)
{
    const struct
    {
        Report::Learned learned;
        const char* value;
        const char* caption;
        QStringList lines;
    } cases[] = {
        { { 0, 0, 2 }, "2", "snippets expanded", {} },
        { { 0, 0, 0 }, "0", "snippets expanded", {} },
        { { 3, 1, 2 }, "3", "new words from your corrections",
            { "1 fix from your Dictionary", "2 snippets expanded" } },
        { { 0, 1, 1 }, "1", "spelling fixed by your Dictionary", { "1 snippet expanded" } },
        { { 1, 0, 0 }, "1", "new word from your corrections", {} },
    };
    for (const auto& c : cases) {
        Report report;
        report.learned = c.learned;
        const InsightsTile tile = only(report);
        EXPECT_EQ(tile.title, QStringLiteral("Lumavert learned"));
        EXPECT_EQ(tile.symbol, QStringLiteral("character.book.closed"));
        EXPECT_EQ(tile.value, QLatin1String(c.value));
        EXPECT_EQ(tile.caption, QLatin1String(c.caption));
        EXPECT_EQ(tile.lines, c.lines);
    }
}

TEST(InsightsTileTest, AllSectionsInOrderWithDistinctTitles)
{
    Report report;
    report.learned = Report::Learned {};
    report.transcribe = Report::Transcribe {};
    report.meetings = Report::Meetings {};
    report.answers = Report::Answers {};
    report.written = Report::Written {};
    report.dictation = Report::Dictation {};
    const auto tiles = InsightsTile::tiles(report);
    QStringList titles;
    for (const auto& tile : tiles)
        titles.append(tile.title);
    EXPECT_EQ(titles,
        (QStringList { "Dictation", "Written for you", "Answers", "Meetings", "Transcribe",
            "Lumavert learned" }));
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 6);
}

} // namespace
} // namespace lumavert
