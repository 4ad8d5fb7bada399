#include "core/meetings/MeetingRoster.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(MeetingRoster, CleanName)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        { u"  Ann\u200EMarie \n"_qs, "Ann Marie" },
        { "Bo\t\tLee", "Bo Lee" },
        { "   ", std::nullopt },
        { "\n\r\u0085", std::nullopt },
        { u"\u0007\u200B"_qs, std::nullopt },
        { QString(75, u'x'), QString(60, u'x') },
        { QString(59, u'y') + " z", QString(59, u'y') + " " }, // the cut is not trimmed again
        { u"e\u0301"_qs.repeated(61), u"e\u0301"_qs.repeated(60) },
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ(MeetingRoster::cleanName(raw), clean) << raw.toStdString();
}

TEST(MeetingRoster, UpdateRecordsPeopleAndChangesOfWhoSpeaks)
{
    MeetingRoster roster;
    roster.app = "Zoom";
    EXPECT_TRUE(roster.isEmpty());
    EXPECT_TRUE(roster.spans(100).empty());
    EXPECT_EQ(roster.speakingTimeline(0, 100), "");

    roster.update({ u" Ann\u200EMarie\n"_qs, "Bo", "" }, {}, 1);
    EXPECT_EQ(roster.people, (QStringList { "Ann Marie", "Bo" }));
    EXPECT_TRUE(roster.changes.empty());
    roster.update({ "Ann Marie", "Bo" }, { "Bo", "Ann Marie" }, 2);
    roster.update({ "Bo" }, { "Ann Marie", "Bo" }, 3); // same set in another order, fewer shown
    roster.update({ "Bo" }, { "Cy" }, 4); // not shown: nobody speaking
    EXPECT_EQ(roster.people, (QStringList { "Ann Marie", "Bo" }));
    ASSERT_EQ(roster.changes.size(), 2u);
    EXPECT_EQ(roster.changes[0], (MeetingRoster::Change { 2, { "Ann Marie", "Bo" } }));
    EXPECT_EQ(roster.changes[1], (MeetingRoster::Change { 4, {} }));

    // Canonically equal names are one person.
    roster.update({ u"Jos\u00e9"_qs, u"Jose\u0301"_qs }, {}, 5);
    EXPECT_EQ(roster.people.size(), 3);

    MeetingRoster full;
    QStringList many;
    for (int i = 0; i < 35; ++i)
        many << QStringLiteral("P%1").arg(i);
    full.update(many, { "P33" }, 1);
    EXPECT_EQ(full.people.size(), MeetingRoster::maxPeople);
    EXPECT_TRUE(full.changes.empty());
}

TEST(MeetingRoster, SpansAndTimeline)
{
    MeetingRoster roster;
    roster.people = { "Ann", "Bo", "Me" };
    roster.me = "Me";
    roster.changes = { { 0.4, { "Ann" } }, { 10, { "Ann", "Bo" } }, { 20, { "Bo" } }, { 30, {} },
        { 40, { "Me" } }, { 50, { "me" } } };
    EXPECT_EQ(roster.spans(60),
        (std::vector<MeetingRoster::Span> {
            { "Ann", 0, 20 }, { "Bo", 9, 30 }, { "Me", 39, 50 }, { "me", 49, 60 } }));
    // An end time before a run's start closes it at its start.
    EXPECT_EQ(roster.spans(45).back(), (MeetingRoster::Span { "me", 49, 50 }));

    EXPECT_EQ(roster.speakingTimeline(15, 45),
        u"00:00\u201300:05 Ann\n00:00\u201300:15 Bo\n00:24\u201300:30 You"_qs);

    MeetingRoster edge;
    edge.people = { "A", "B" };
    edge.changes = { { 10.5, { "A" } }, { 11, {} }, { 20.49, { "B" } }, { 21, {} } };
    // A: 9.5–11 clipped to 10.5–11 is 0.5 s, kept; B: 19.49–21 clipped to 20.51–21 is 0.49 s.
    EXPECT_EQ(edge.speakingTimeline(10.5, 100), u"00:00\u201300:00 A\n00:08\u201300:10 B"_qs);
    EXPECT_EQ(edge.speakingTimeline(20.51, 100), "");
}

TEST(MeetingRoster, RelabelSelfTurnsTheOwnNameIntoYou)
{
    struct Case
    {
        const char* name;
        QStringList people;
        std::optional<QString> me;
        QStringList speakers;
        QStringList expected;
    };
    const Case cases[] = {
        { "no own name", { "Ann Lee" }, std::nullopt, { "Ann Lee", "Ann" }, { "Ann Lee", "Ann" } },
        { "whole name, any case and accents", { "José Díaz", "Bo" }, QStringLiteral("José Díaz"),
            { "jose diaz", "JOSÉ DÍAZ", "Bo" }, { "You", "You", "Bo" } },
        { "first word alone", { "Ann Lee", "Bo Chan" }, QStringLiteral("Ann Lee"),
            { "ann", "Bo", "Lee" }, { "You", "Bo", "Lee" } },
        { "first word shared with another", { "Ann Lee", "Ann Park" }, QStringLiteral("Ann Lee"),
            { "Ann", "Ann Lee", "Ann Park" }, { "Ann", "You", "Ann Park" } },
        { "a shared word counts only exactly", { "Ann Lee", "ann Park" }, QStringLiteral("Ann Lee"),
            { "Ann" }, { "You" } },
        { "an own name of white space only", { "Bo" }, QStringLiteral("  "), { "Bo", "  " },
            { "Bo", "You" } },
        { "the first word ends at any white space", { "Ann\u2003Lee" }, u"Ann\u2003Lee"_qs,
            { "Ann" }, { "You" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Meeting::Segment> segments;
        for (const QString& speaker : c.speakers)
            segments.push_back({ speaker, QStringLiteral("text"), 1.0 });
        const auto relabelled = MeetingRoster::relabelSelf(segments, c.people, c.me);
        ASSERT_EQ(relabelled.size(), segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(relabelled[i].speaker, c.expected[qsizetype(i)]);
            EXPECT_EQ(relabelled[i].text, segments[i].text);
            EXPECT_EQ(relabelled[i].start, segments[i].start);
        }
    }
    MeetingRoster roster;
    roster.people = { "Ann Lee" };
    roster.me = QStringLiteral("Ann Lee");
    EXPECT_EQ(roster.relabelSelf({ { "Ann", "hi", std::nullopt } }).front().speaker, "You");
}

// Names that are canonically equal are one name everywhere, and the speaking list is in
// code-point order (not UTF-16 order, which puts characters beyond U+FFFF first).
TEST(MeetingRoster, NamesCompareAsCanonicalTextInCodePointOrder)
{
    MeetingRoster roster;
    const QString fullwidth = u"\uFF21"_qs;
    const QString bold = u"\U0001D400"_qs;
    roster.update({ bold, fullwidth }, { bold, fullwidth }, 1);
    ASSERT_EQ(roster.changes.size(), 1u);
    EXPECT_EQ(roster.changes[0].speaking, (QStringList { fullwidth, bold }));

    MeetingRoster own;
    own.people = { u"Jos\u00e9"_qs };
    own.me = u"Jos\u00e9"_qs;
    own.changes = { { 1, { u"Jose\u0301"_qs } }, { 5, {} } };
    EXPECT_EQ(own.speakingTimeline(0, 10), u"00:00\u201300:05 You"_qs);

    // Another person whose first name is the same text in another form makes it ambiguous.
    const auto relabelled = MeetingRoster::relabelSelf({ { u"Jos\u00e9"_qs, "hi", 1.0 } },
        { u"Jos\u00e9 D\u00edaz"_qs, u"Jose\u0301 Ruiz"_qs }, u"Jos\u00e9 D\u00edaz"_qs);
    EXPECT_EQ(relabelled.front().speaker, u"Jos\u00e9"_qs);
}

TEST(MeetingRoster, NameSpeakersFromSpeakingSpans)
{
    using Changes = std::vector<MeetingRoster::Change>;
    using Lines = std::vector<std::pair<QString, std::optional<double>>>;
    struct Case
    {
        const char* name;
        Changes changes;
        Lines lines;
        double end;
        QStringList expected;
    };
    const Case cases[] = {
        { "10 s against 5 s names the first",
            { { 1, { "Ann" } }, { 10, {} }, { 11, { "Bo" } }, { 15, {} } },
            { { "Speaker 1", 0.0 } }, 15, { "Ann" } },
        { "10 s against 8 s stays generic",
            { { 1, { "Ann" } }, { 10, {} }, { 11, { "Bo" } }, { 18, {} } },
            { { "Speaker 1", 0.0 }, { "Speaker 1", 15.0 } }, 30, { "Speaker 1", "Speaker 1" } },
        { "2.9 s alone stays generic", { { 1, { "Ann" } }, { 2.9, {} } }, { { "Speaker 1", 0.0 } },
            20, { "Speaker 1" } },
        { "8 s on own lines and 4 s elsewhere: not the person recording",
            { { 1, { "Ann" } }, { 12, {} } }, { { "You", 0.0 }, { "Speaker 1", 8.0 } }, 12,
            { "You", "Ann" } },
        { "8 s on own lines and 3.9 s elsewhere: the person recording names nobody",
            { { 1, { "Ann" } }, { 11.9, {} } }, { { "You", 0.0 }, { "Speaker 1", 8.0 } }, 11.9,
            { "You", "Speaker 1" } },
        { "one person for two labels goes to the one with more seconds",
            { { 1, { "Ann" } }, { 27, { "Bo" } } }, { { "Speaker 1", 0.0 }, { "Speaker 2", 15.0 } },
            30, { "Ann", "Speaker 2" } },
        { "a name already standing as a label names nothing", { { 1, { "Ann" } }, { 12, {} } },
            { { "Speaker 1", 0.0 }, { "Ann", std::nullopt } }, 20, { "Speaker 1", "Ann" } },
        { "without start times only the own name becomes You", { { 1, { "Ann" } }, { 12, {} } },
            { { "Speaker 1", std::nullopt }, { "Me", std::nullopt }, { "me", std::nullopt } }, 20,
            { "Speaker 1", "You", "me" } },
        { "a last line's window ends a second after it when the call ends sooner",
            { { 50, { "Ann" } }, { 200, {} } }, { { "Speaker 1", 100.0 } }, 100.4,
            { "Speaker 1" } },
        { "a last line's window runs 15 s when the call goes on",
            { { 50, { "Ann" } }, { 200, {} } }, { { "Speaker 1", 100.0 } }, 130, { "Ann" } },
        { "no spans: the own name and its first word become You", {},
            { { "Speaker 1", 0.0 }, { "me", 1.0 } }, 20, { "Speaker 1", "You" } },
        { "lower case and a letter after the number are not generic",
            { { 1, { "Ann" } }, { 12, {} } }, { { "speaker 1", 0.0 }, { "Speaker 1a", 4.0 } }, 12,
            { "speaker 1", "Speaker 1a" } },
    };
    for (const Case& c : cases) {
        MeetingRoster roster;
        roster.people = { "Ann", "Bo", "Me" };
        roster.me = "Me";
        roster.changes = c.changes;
        std::vector<Meeting::Segment> segments;
        for (const auto& [speaker, start] : c.lines)
            segments.push_back({ speaker, QStringLiteral("words"), start });
        const auto named = roster.nameSpeakers(segments, c.end);
        QStringList speakers;
        for (std::size_t i = 0; i < named.size(); ++i) {
            speakers << named[i].speaker;
            EXPECT_EQ(named[i].start, segments[i].start) << c.name;
        }
        EXPECT_EQ(speakers, c.expected) << c.name;
    }
}
