#include "core/meetings/MeetingText.h"
#include "core/meetings/MeetingNotes.h"
#include "core/meetings/NotesHeadings.h"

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
    for (const char* label : { "speaker 1", "Speaker 1a", "Speaker  1", "Speaker 1\n", "Ann", "" })
        EXPECT_FALSE(MeetingText::isGenericSpeaker(label)) << label;
    EXPECT_EQ(MeetingText::unnamedSpeakers(sample()), QStringList { "Speaker 1" });

    const std::vector<Meeting::Segment> two { { "You", "a", 0.0 }, { "Speaker 2", "b", 1.0 } };
    EXPECT_EQ(MeetingText::nameLoneSpeaker(two, { " Ann ", "" })[1].speaker, "Ann");
    EXPECT_EQ(MeetingText::nameLoneSpeaker(two, { "Ann", "Bo" }), two);
    auto three = two;
    three.push_back({ "Speaker 3", "c", 2.0 });
    EXPECT_EQ(MeetingText::nameLoneSpeaker(three, { "Ann" }), three);
    const std::vector<Meeting::Segment> named { { "You", "a", 0.0 }, { "Guest", "b", 1.0 } };
    EXPECT_EQ(MeetingText::nameLoneSpeaker(named, { "Ann" }), named);

    Meeting labelled = sample();
    labelled.transcript = { { "You", "a", 0.0 }, { "Speaker 1", "b", 1.0 }, { "Guest", "c", 2.0 },
        { "Speaker 1", "d", 3.0 }, { "Speaker", "e", 4.0 } };
    EXPECT_EQ(MeetingText::unnamedSpeakers(labelled), (QStringList { "Speaker 1", "Speaker" }));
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

// A record with every section the renderings write, texts from the model full of markup.
Meeting rendered()
{
    Meeting m(QUuid::createUuid(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), true);
    m.title = QStringLiteral("Plan <b> & \"go\"");
    m.duration = 125;
    m.summary = QStringLiteral("We chose A&B <over> C.");
    m.keyPoints = QStringList { QStringLiteral("&lt; stays text"), QStringLiteral("two\nlines") };
    m.decisions = QStringList { QStringLiteral("Ship") };
    m.openQuestions = QStringList {};
    m.actionItems = { QStringLiteral("Ann: send <it>") };
    m.topics = std::vector<Meeting::Topic> {
        { QStringLiteral("Launch <date>"), 65.0,
            { QStringLiteral("moved"), QStringLiteral("a\nb") } },
        { QStringLiteral("Other"), std::nullopt, {} },
    };
    m.transcript = { { QStringLiteral("Ann"), QStringLiteral("Hi <all>"), 3.0 },
        { QStringLiteral("You"), QStringLiteral("ok: fine"), std::nullopt } };
    return m;
}

const MyNotes notes { { { QStringLiteral("call <Bo>"), 61.0 }, { QStringLiteral("  "), 70.0 } } };

TEST(MeetingText, HtmlEscapesEveryTextOnceInSectionOrder)
{
    const Meeting m = rendered();
    const QString date = MeetingText::dateText(m.startedAt);
    const QStringList expected {
        "<meta charset=\"utf-8\"><h1 dir=\"auto\">Plan &lt;b&gt; &amp; &quot;go&quot;</h1>",
        "<p><i>" + MeetingText::escape(date) + " \u00b7 2 min</i></p>",
        "<h2 dir=\"auto\">Summary</h2>",
        "<p dir=\"auto\">We chose A&amp;B &lt;over&gt; C.</p>",
        "<h2 dir=\"auto\">Key points</h2>",
        "<ul><li dir=\"auto\">&amp;lt; stays text</li><li dir=\"auto\">two\nlines</li></ul>",
        "<h2 dir=\"auto\">My notes</h2>",
        "<ul><li dir=\"auto\">[01:01] call &lt;Bo&gt;</li></ul>",
        "<h2 dir=\"auto\">Decisions</h2>",
        "<ul><li dir=\"auto\">Ship</li></ul>",
        "<h2 dir=\"auto\">Next steps</h2>",
        "<ul><li dir=\"auto\">\u2610 Ann: send &lt;it&gt;</li></ul>",
        "<h2 dir=\"auto\">Discussion</h2>",
        "<h3 dir=\"auto\">Launch &lt;date&gt; <small>01:05</small></h3>",
        "<ul><li dir=\"auto\">moved</li><li dir=\"auto\">a\nb</li></ul>",
        "<h3 dir=\"auto\">Other</h3>",
        "<ul></ul>",
    };
    EXPECT_EQ(MeetingText::html(m, notes, false), expected.join('\n'));
    // The transcript only when asked for; a line without ": " has no bold part.
    const QStringList transcript {
        "<h2 dir=\"auto\">Transcript</h2>",
        "<p dir=\"auto\"><b>[00:03] Ann</b>: Hi &lt;all&gt;</p>",
        "<p dir=\"auto\"><b>You</b>: ok: fine</p>",
    };
    EXPECT_EQ(MeetingText::html(m, notes, true), (expected + transcript).join('\n'));
    EXPECT_EQ(MeetingText::htmlTranscriptLine("no colon <here>"),
        "<p dir=\"auto\">no colon &lt;here&gt;</p>");

    Meeting german = m;
    german.notesLanguage = QStringLiteral("de");
    EXPECT_TRUE(MeetingText::html(german, {}, false)
                    .contains("<h2 dir=\"auto\">" + NotesHeadings::forLanguage("de").summary));
}

TEST(MeetingText, PlainAndFullText)
{
    const Meeting m = rendered();
    const QString date = MeetingText::dateText(m.startedAt);
    const QStringList plain {
        "Plan <b> & \"go\"",
        date + " \u00b7 2 min",
        "",
        "We chose A&B <over> C.",
        "",
        "Key points",
        "\u2022 &lt; stays text",
        "\u2022 two lines",
        "",
        "My notes",
        "\u2022 [01:01] call <Bo>",
        "",
        "Decisions",
        "\u2022 Ship",
        "",
        "Next steps",
        "\u2022 Ann: send <it>",
    };
    EXPECT_EQ(MeetingText::plainText(m, notes), plain.join('\n'));
    const QStringList full = plain
        + QStringList { "", "Discussion", "", "Launch <date> (01:05)", "\u2022 moved", "\u2022 a b",
              "", "Other", "", "Transcript", "", "[00:03] Ann: Hi <all>", "You: ok: fine" };
    EXPECT_EQ(MeetingText::fullText(m, notes), full.join('\n') + '\n');
}

TEST(MeetingText, AMeetingWithoutNotesRendersTitleAndDateOnly)
{
    Meeting m(QUuid::createUuid(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), false);
    m.keyPoints = QStringList {};
    m.topics = std::vector<Meeting::Topic> {};
    const QString date = MeetingText::dateText(m.startedAt);
    const QString title = m.defaultTitle();
    EXPECT_EQ(MeetingText::html(m, {}, true),
        "<meta charset=\"utf-8\"><h1 dir=\"auto\">" + MeetingText::escape(title) + "</h1>\n<p><i>"
            + MeetingText::escape(date) + " \u00b7 \u2014</i></p>");
    EXPECT_EQ(
        MeetingText::plainText(m, { { { " \t", 3.0 } } }), title + '\n' + date + " \u00b7 \u2014");
    EXPECT_EQ(MeetingText::fullText(m, {}), title + '\n' + date + " \u00b7 \u2014\n");
    EXPECT_EQ(MeetingText::htmlList({}, true), "<ul></ul>");
}

TEST(MeetingText, ApplyNotesCopiesTheNotesButNotTitleOrTranscript)
{
    const Meeting m = rendered();
    const MeetingNotes::Result answer { "New title", "New summary", { "You: call" }, { "k" },
        { { "X", "y", 1.0 } }, {}, { "q?" }, { { "T", 4.0, { "p" } } }, "{}" };
    const Meeting applied = MeetingText::applyNotes(m, answer);
    EXPECT_EQ(applied.title, m.title);
    EXPECT_EQ(applied.transcript, m.transcript);
    EXPECT_EQ(applied.summary, "New summary");
    EXPECT_EQ(applied.actionItems, QStringList { "You: call" });
    EXPECT_EQ(applied.keyPoints, QStringList { "k" });
    EXPECT_EQ(applied.decisions, QStringList {});
    EXPECT_EQ(applied.openQuestions, QStringList { "q?" });
    EXPECT_EQ(applied.topics, (std::vector<Meeting::Topic> { { "T", 4.0, { "p" } } }));
    Meeting rest = applied;
    rest.summary = m.summary;
    rest.actionItems = m.actionItems;
    rest.keyPoints = m.keyPoints;
    rest.decisions = m.decisions;
    rest.openQuestions = m.openQuestions;
    rest.topics = m.topics;
    EXPECT_EQ(rest, m);
}

} // namespace
} // namespace lumavert
