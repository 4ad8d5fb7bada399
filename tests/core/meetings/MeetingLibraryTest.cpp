#include "core/meetings/MeetingLibrary.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

Meeting meeting(
    const QString& title, const QDateTime& at = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC))
{
    Meeting m(QUuid::createUuid(), at, true);
    m.title = title;
    return m;
}

TEST(MeetingLibrary, SearchNeedsEveryWordAndShowsWhereItWasFound)
{
    Meeting a = meeting("Weekly sync");
    a.summary = QStringLiteral("We went over the budget.");
    a.transcript = { { "Ann",
        "The design review is on Thursday, when everyone is back from the offsite trip and rested",
        1.0 } };
    Meeting b = meeting("Budget review");
    b.transcript = { { "Bo", "budget review again", 1.0 } };
    Meeting c = meeting("Café");
    c.actionItems = { QStringLiteral("Ann: book the café") };
    const std::vector<Meeting> all { a, b, c };
    const auto none = [](const Meeting&) { return QString(); };

    const auto found = MeetingLibrary::search("budget  REVIEW", all, none);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, a.id);
    EXPECT_EQ(found[0].snippet, "We went over the budget.");
    // Every word in the title: no snippet, though the transcript has them too.
    EXPECT_EQ(found[1], (MeetingLibrary::Match { b.id, std::nullopt }));
    EXPECT_TRUE(MeetingLibrary::search("budget zzz", all, none).empty());
    EXPECT_EQ(MeetingLibrary::search("  ", all, none).size(), 3u);

    // Diacritics and case are ignored; own notes are searched after the notes.
    const auto cafe = MeetingLibrary::search("CAFE book", all, none);
    ASSERT_EQ(cafe.size(), 1u);
    EXPECT_EQ(cafe[0].snippet, "Ann: book the café");
    const auto notes = MeetingLibrary::search(
        "pencil", all, [&](const Meeting& m) { return m.id == c.id ? "bring a pencil" : ""; });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].snippet, "bring a pencil");

    const auto thursday = MeetingLibrary::search("offsite", all, none);
    ASSERT_EQ(thursday.size(), 1u);
    EXPECT_EQ(thursday[0].snippet,
        QStringLiteral("\u2026everyone is back from the offsite trip and rested"));
}

// With the folded texts kept between searches, every search answers as without them; a record
// that changed and was forgotten is searched in its new form.
TEST(MeetingLibrary, SearchCacheAnswersAsAFreshSearchAndForgetsChangedRecords)
{
    Meeting a = meeting("Weekly sync");
    a.summary = QStringLiteral("We went over the budget.");
    a.transcript = { { "Ann", "The offsite in Zürich is booked", 1.0 } };
    Meeting b = meeting("Budget review");
    b.decisions = QStringList { QStringLiteral("Hire Renée") };
    std::vector<Meeting> all { a, b };
    const auto notes = [&](const Meeting& m) { return m.id == b.id ? "zurich tickets" : ""; };
    MeetingLibrary::SearchCache cache;
    const char* queries[]
        = { "budget", "ZURICH", "renee hire", "tickets", "budget zurich", "nothing here", "  " };
    for (int round = 0; round < 2; ++round) {
        for (const char* query : queries)
            EXPECT_EQ(MeetingLibrary::search(query, all, notes, &cache),
                MeetingLibrary::search(query, all, notes))
                << query << " round " << round;
    }

    all[0].summary = QStringLiteral("We spoke about hiring.");
    all[0].transcript.clear();
    // Not forgotten yet: the kept texts still answer.
    EXPECT_EQ(MeetingLibrary::search("offsite", all, notes, &cache).size(), 1u);
    cache.forget(a.id);
    EXPECT_TRUE(MeetingLibrary::search("offsite", all, notes, &cache).empty());
    const auto hiring = MeetingLibrary::search("hiring", all, notes, &cache);
    ASSERT_EQ(hiring.size(), 1u);
    EXPECT_EQ(hiring[0].snippet, "We spoke about hiring.");
    cache.clear();
    EXPECT_EQ(MeetingLibrary::search("budget", all, notes, &cache),
        MeetingLibrary::search("budget", all, notes));
}

TEST(MeetingLibrary, SnippetWindowIsCutAtWholeWords)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10, 3, 10, QChar('0'));
    // 160 characters of "wordNNN " with the target at character 96.
    text.insert(96, QStringLiteral("target "));
    const QString excerpt = MeetingLibrary::snippet(text, "TARGET");
    EXPECT_TRUE(excerpt.startsWith(QChar(0x2026)));
    EXPECT_TRUE(excerpt.endsWith(QChar(0x2026)));
    EXPECT_LE(excerpt.size() - 2, 30 + 6 + 50);
    EXPECT_TRUE(excerpt.mid(1).startsWith(QStringLiteral("word")));
    // Whole words only: every word of the text ends in a digit.
    EXPECT_TRUE(excerpt.chopped(1).back().isDigit());
    EXPECT_TRUE(excerpt.contains(QStringLiteral("target")));

    const QString early = MeetingLibrary::snippet(QStringLiteral("abc target ") + text, "target");
    EXPECT_FALSE(early.startsWith(QChar(0x2026)));
    EXPECT_EQ(
        MeetingLibrary::snippet(QStringLiteral("line one\nline two"), "zzz"), "line one line two");
    EXPECT_EQ(MeetingLibrary::snippet(text, "zzz").size(), 80);
}

TEST(MeetingLibrary, SeriesFoldersAndTasks)
{
    Meeting a = meeting("a", QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    a.calendarTitle = QStringLiteral(" Team Sync ");
    Meeting b = meeting("b", QDateTime(QDate(2026, 3, 8), QTime(9, 0), Qt::UTC));
    b.calendarTitle = QStringLiteral("team sync");
    Meeting c = meeting("c", QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
    c.calendarTitle = QStringLiteral("One-off");
    Meeting d = meeting("d", QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::UTC));
    d.calendarTitle = QStringLiteral("Board");
    Meeting e = meeting("e", QDateTime(QDate(2026, 2, 9), QTime(9, 0), Qt::UTC));
    e.calendarTitle = QStringLiteral("board");
    EXPECT_EQ(
        MeetingLibrary::seriesNames({ a, b, c, d, e }), (QStringList { "Board", "Team Sync" }));
    EXPECT_TRUE(MeetingLibrary::isInSeries(b, "TEAM SYNC"));
    EXPECT_FALSE(MeetingLibrary::isInSeries(meeting("x"), ""));

    a.folder = QStringLiteral("Project 10");
    b.folder = QStringLiteral(" Project 9\t");
    c.folder = QStringLiteral("project 9");
    d.folder = QStringLiteral("Project 9");
    e.folder = QStringLiteral("  ");
    EXPECT_EQ(MeetingLibrary::folderNames({ a, b, c, d, e }).size(), 3);
    const QStringList folders = MeetingLibrary::folderNames({ a, b, c, d, e });
    EXPECT_LT(folders.indexOf("Project 9"), folders.indexOf("Project 10"));
    EXPECT_TRUE(folders.contains("project 9"));

    EXPECT_EQ(MeetingLibrary::myTasks({ "ANN: send the deck", "You: book", "me:  call ",
                                          "Bo: other", "no owner", "Ann Lee: review", ":empty" },
                  " Ann Lee "),
        (QStringList { "send the deck", "book", "call", "review" }));
}

TEST(MeetingText, BulletLines)
{
    EXPECT_EQ(MeetingText::bulletLines("  - **word**\n* b\nplain **bold**\n   \n-no"),
        QStringLiteral("  \u2022 word\n\u2022 b\nplain bold\n   \n-no"));
}

} // namespace
} // namespace lumavert
