#include "core/meetings/TranscriptExport.h"

#include "base/TranslateLanguages.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

Meeting meetingWith(std::vector<Meeting::Segment> transcript, double duration)
{
    Meeting meeting(
        QUuid::createUuid(), QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC), false);
    meeting.title = "Weekly sync";
    meeting.transcript = std::move(transcript);
    meeting.duration = duration;
    meeting.status = Meeting::Status::ready();
    return meeting;
}

} // namespace

TEST(TranscriptExport, SrtTimes)
{
    const std::vector<std::pair<double, QString>> cases = {
        { 3725.4567, "01:02:05,457" },
        { -4, "00:00:00,000" },
        { 360000, "100:00:00,000" },
        { 0.0005, "00:00:00,001" },
        { std::numeric_limits<double>::infinity(), "00:00:00,000" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TranscriptExport::srtTime(seconds), text) << seconds;
}

TEST(TranscriptExport, Pieces)
{
    const QString fortyThree = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iii"; // 43
    ASSERT_EQ(fortyThree.size(), 43);
    EXPECT_EQ(TranscriptExport::pieces(fortyThree),
        QStringList { "aaaa bbbb cccc dddd eeee ffff gggg hhhh\niii" });

    QStringList words;
    for (int i = 0; i < 26; ++i)
        words << "word";
    const QStringList long130 = TranscriptExport::pieces(words.join(' ')); // 129 characters
    ASSERT_EQ(long130.size(), 2);
    EXPECT_EQ(long130[0].count('\n'), 1);
    for (const QString& piece : long130)
        for (const QString& line : piece.split('\n'))
            EXPECT_LE(line.size(), 42);

    const QString word50(50, u'x');
    EXPECT_EQ(
        TranscriptExport::pieces("ab " + word50 + " cd"), (QStringList { "ab\n" + word50, "cd" }));
    EXPECT_TRUE(TranscriptExport::pieces("   ").isEmpty());

    const QString arabic = u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645"_qs;
    const QStringList mixed = TranscriptExport::pieces(arabic + " " + QString(40, u'z'));
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0], QChar(0x200F) + arabic + "\n" + QString(40, u'z'));
}

TEST(TranscriptExport, Srt)
{
    const Meeting meeting = meetingWith(
        { { "A", "Yes. We start at nine.", 3.2 }, { "B", "Ok", 10.0 }, { "B", "Fine.", 10.2 } },
        12);
    // "Yes." and "We start at nine." share 3.2–10 by 4 to 17; "Ok" lasts 0.2 s and shows 0.5 s.
    EXPECT_EQ(TranscriptExport::srt(meeting),
        "1\n00:00:03,200 --> 00:00:04,495\nYes.\n\n"
        "2\n00:00:04,495 --> 00:00:10,000\nWe start at nine.\n\n"
        "3\n00:00:10,000 --> 00:00:10,500\nOk\n\n"
        "4\n00:00:10,200 --> 00:00:12,000\nFine.\n");

    QStringList words;
    for (int i = 0; i < 26; ++i)
        words << "word";
    const QString two = TranscriptExport::srt(meetingWith({ { "A", words.join(' '), 0.0 } }, 10));
    EXPECT_TRUE(two.startsWith("1\n00:00:00,000 --> 00:00:05,000\n"));
    EXPECT_TRUE(two.contains("\n\n2\n00:00:05,000 --> 00:00:10,000\n"));
    EXPECT_EQ(TranscriptExport::srt(meetingWith({}, 10)), "");
}

TEST(TranscriptExport, Text)
{
    Meeting one = meetingWith({ { "Speaker", "Hello there", 0.0 }, { "Speaker", "Bye", 5.0 } }, 65);
    EXPECT_EQ(TranscriptExport::text(one, "4 Mar 2025, 09:30"),
        u"Weekly sync\n4 Mar 2025, 09:30 \u00b7 1 min\n\nHello there\n\nBye\n"_qs);

    Meeting voice = meetingWith({ { "Ann", "Salut", 0.0 }, { "Bo", "Oui", 2.0 } }, 4);
    voice.gist = "They greet.";
    voice.translations = std::vector<Meeting::SavedTranslation> { { "fr", "Bonjour" } };
    const QString text = TranscriptExport::text(voice, "d");
    EXPECT_TRUE(text.contains("\n\nAnn: Salut\n\nBo: Oui\n\n"));
    EXPECT_TRUE(text.endsWith("\n\nSummary\nThey greet.\n\nTranslation ("
        + TranslateLanguages::displayName("fr") + ")\nBonjour\n"));
    EXPECT_FALSE(text.endsWith("\n\n"));

    const Meeting empty = meetingWith({}, 0);
    EXPECT_EQ(TranscriptExport::text(empty, "d"),
        empty.displayTitle() + QString::fromUtf8("\nd \u00b7 \u2014\n"));

    const auto lines = TranscriptExport::lines(one);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].first);
    EXPECT_EQ(TranscriptExport::lines(voice)[1].first, std::optional<QString>("Bo"));
}
