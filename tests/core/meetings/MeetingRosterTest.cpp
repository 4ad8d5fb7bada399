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
