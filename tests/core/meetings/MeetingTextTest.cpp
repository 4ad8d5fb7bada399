#include "core/meetings/MeetingText.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

Meeting sample()
{
    Meeting m(QUuid::createUuid(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), true);
    m.transcript = { { "Speaker 1", "Hello", 0.0 }, { "You", "Hi", 2.0 },
        { "Speaker 1", "Bye", 4.0 }, { "", "unlabelled", 6.0 } };
    m.summary = QStringLiteral("Speaker 1 agreed; Speaker 12 did not.");
    m.actionItems = { QStringLiteral("Speaker 1: send the deck"),
        QStringLiteral("Ask Speaker 1 about Speaker 10") };
    m.keyPoints = QStringList { QStringLiteral("Speaker 1's plan") };
    m.topics = std::vector<Meeting::Topic> { { QStringLiteral("Speaker 1 update"), 0.0,
        { QStringLiteral("by Speaker 1") } } };
    m.nameGuesses
        = QMap<QString, QString> { { QStringLiteral("Speaker 1"), QStringLiteral("Ann") } };
    m.namesFound = QStringList { QStringLiteral("Speaker 1") };
    return m;
}

TEST(MeetingText, RenameSpeakerEverywhereAsAWholeWord)
{
    const auto renamed = MeetingText::renameSpeaker(sample(), "Speaker 1", "  Ann $1 \\ ");
    ASSERT_TRUE(renamed);
    const QString ann = QStringLiteral("Ann $1 \\");
    EXPECT_EQ(renamed->transcript[0].speaker, ann);
    EXPECT_EQ(renamed->transcript[1].speaker, "You");
    EXPECT_EQ(renamed->summary, ann + " agreed; Speaker 12 did not.");
    EXPECT_EQ(renamed->actionItems,
        (QStringList { ann + ": send the deck", "Ask " + ann + " about Speaker 10" }));
    EXPECT_EQ(renamed->keyPoints, QStringList { ann + "'s plan" });
    EXPECT_EQ(renamed->topics->front().title, ann + " update");
    EXPECT_EQ(renamed->topics->front().points, QStringList { "by " + ann });
    EXPECT_FALSE(renamed->nameGuesses);
    EXPECT_FALSE(renamed->namesFound);
}

TEST(MeetingText, RenameSpeakerEdges)
{
    // A new name that holds the old one renames a leading "old:" once, not twice.
    const auto extended = MeetingText::renameSpeaker(sample(), "Speaker 1", "Speaker 1 Ann");
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->actionItems.front(), "Speaker 1 Ann: send the deck");
    EXPECT_EQ(extended->summary, "Speaker 1 Ann agreed; Speaker 12 did not.");

    // An empty old label names the unlabelled lines and leaves every text alone.
    const auto unlabelled = MeetingText::renameSpeaker(sample(), "", "Bo");
    ASSERT_TRUE(unlabelled);
    EXPECT_EQ(unlabelled->transcript[3].speaker, "Bo");
    EXPECT_EQ(unlabelled->transcript[0].speaker, "Speaker 1");
    EXPECT_EQ(unlabelled->summary, sample().summary);
    EXPECT_EQ(unlabelled->actionItems, sample().actionItems);

    EXPECT_FALSE(MeetingText::renameSpeaker(sample(), "Speaker 1", " \n"));
    const Meeting m = sample();
    EXPECT_EQ(MeetingText::renameSpeaker(m, "", ""), m);
    EXPECT_EQ(MeetingText::renameSpeaker(m, "Speaker 1", "Speaker 1"), m);
}

TEST(MeetingText, GenericLabelsAndTheLoneSpeaker)
{
    for (const char* label : { "Speaker", "Speaker 1", "Speaker 12" })
        EXPECT_TRUE(MeetingText::isGenericSpeaker(label)) << label;
    for (const char* label : { "speaker 1", "Speaker 1a", "Speaker  1", "Ann", "" })
        EXPECT_FALSE(MeetingText::isGenericSpeaker(label)) << label;
    EXPECT_EQ(MeetingText::unnamedSpeakers(sample()), QStringList { "Speaker 1" });

    const std::vector<Meeting::Segment> two { { "You", "a", 0.0 }, { "Speaker 2", "b", 1.0 } };
    EXPECT_EQ(MeetingText::nameLoneSpeaker(two, { " Ann ", "" })[1].speaker, "Ann");
    EXPECT_EQ(MeetingText::nameLoneSpeaker(two, { "Ann", "Bo" }), two);
    auto three = two;
    three.push_back({ "Speaker 3", "c", 2.0 });
    EXPECT_EQ(MeetingText::nameLoneSpeaker(three, { "Ann" }), three);
}

TEST(MeetingText, EditLineAndEscape)
{
    const Meeting m = sample();
    EXPECT_EQ(MeetingText::editLine(m, 0, " Hello "), m);
    EXPECT_EQ(MeetingText::editLine(m, 9, "x"), m);
    const Meeting edited = MeetingText::editLine(m, 0, " Hello there ");
    EXPECT_EQ(edited.transcript[0].text, "Hello there");
    EXPECT_EQ(edited.notesOutdated, true);
    const Meeting removed = MeetingText::editLine(m, 1, "  ");
    EXPECT_EQ(removed.transcript.size(), 3u);
    EXPECT_EQ(removed.notesOutdated, true);
    EXPECT_EQ(MeetingText::escape("<a href=\"x\">&amp;</a>"),
        "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;");
}

} // namespace
} // namespace lumavert
