#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/MyNotes.h"
#include "core/meetings/NotesHeadings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace lumavert;

namespace {

// 2024-05-01 12:30 UTC is 14:30 in Berlin: the titles use the local zone.
class MeetingTitlesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { NotesHeadings::setLanguageDetector({}); }

    static Meeting meeting()
    {
        return Meeting(
            QUuid::createUuid(), QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC), false);
    }
};

} // namespace

TEST_F(MeetingTitlesTest, DurationText)
{
    const std::vector<std::pair<double, QString>> cases = {
        { 0, u"\u2014"_qs },
        { -5, u"\u2014"_qs },
        { std::nan(""), u"\u2014"_qs },
        { 0.3, "1 sec" },
        { 0.4, "1 sec" },
        // Whole seconds as the player counts them: 10.6 s reads 0:10 there.
        { 10.6, "10 sec" },
        { 59.4, "59 sec" },
        { 59.9, "59 sec" },
        { 60, "1 min" },
        { 90, "2 min" },
        { 3569, "59 min" },
        { 3570, "1 h 00 min" },
        { 3599, "1 h 00 min" },
        { 7385, "2 h 03 min" },
        { 36000 * 10, "100 h 00 min" },
    };
    for (const auto& [seconds, text] : cases) {
        Meeting m = meeting();
        m.duration = seconds;
        EXPECT_EQ(m.durationText(), text) << seconds;
    }
}

TEST_F(MeetingTitlesTest, TitlesFallBackByKind)
{
    Meeting m = meeting();
    EXPECT_EQ(m.kindWord(), "Meeting");
    // The kind and the start in the one date style of every meeting text.
    EXPECT_EQ(m.defaultTitle(), u"Meeting \u00b7 "_qs + MeetingText::dateText(m.startedAt));
    EXPECT_EQ(m.displayTitle(), m.defaultTitle());
    EXPECT_EQ(m.exportFileName(), "Meeting 2024-05-01 1430");

    m.sourceName = "Zoom";
    EXPECT_EQ(m.displayTitle(), "Zoom");
    EXPECT_EQ(m.exportFileName(), "Meeting 2024-05-01 1430"); // a meeting is no transcription

    Meeting imported = meeting();
    imported.setKind(Meeting::Kind::recording);
    imported.sourceName = "Team sync.m4a";
    EXPECT_EQ(imported.displayTitle(), "Team sync.m4a");
    EXPECT_EQ(imported.exportFileName(), "Team sync");
    imported.sourceName = "call.final.m4a";
    EXPECT_EQ(imported.exportFileName(), "call.final");
    imported.title = "Given <i>title</i>";
    EXPECT_EQ(imported.displayTitle(), "Given <i>title</i>");
    EXPECT_EQ(imported.exportFileName(), "Given - i - title - i -");

    Meeting voice = meeting();
    voice.setKind(Meeting::Kind::voiceMessage);
    EXPECT_EQ(voice.displayTitle(), "Voice message");
    EXPECT_EQ(
        voice.defaultTitle(), u"Voice message \u00b7 "_qs + MeetingText::dateText(voice.startedAt));
    QString words;
    while (words.size() < 200)
        words += QStringLiteral("word ");
    voice.transcript = { { "You", "  " + words, 0.0 }, { "You", "end.", 1.0 } };
    const QString shown = voice.displayTitle();
    EXPECT_TRUE(shown.endsWith(u'\u2026'));
    EXPECT_LE(shown.size(), 45);
    EXPECT_EQ(shown, QString("word ").repeated(8) + u"word\u2026"_qs);
    EXPECT_EQ(voice.exportFileName(), "Voice message 2024-05-01 1430");

    voice.transcript = { { "You", QString(60, u'x') + ",", std::nullopt } };
    EXPECT_EQ(voice.displayTitle(), QString(44, u'x') + u"\u2026"_qs);
    voice.transcript = { { "You", QString(44, u'y'), std::nullopt } };
    EXPECT_EQ(voice.displayTitle(), QString(44, u'y'));
}

TEST_F(MeetingTitlesTest, ExportFileNames)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { "Q3: plan/review", "Q3 - plan - review" },
        { "a//b", "a - b" },
        { "...", "Meeting" },
        { ". . .", "Meeting" },
        { "/", "-" },
        { "..hidden.", "hidden" },
        { u"Right\u202Eleft"_qs, "Rightleft" },
        { "two\nlines\ttab", "two - lines - tab" },
        { u"no\u00a0break  spaces "_qs, "no break spaces" },
        { QString(79, u'a') + ".b" + QString(10, u'c'), QString(79, u'a') + "." },
        { QString(100, u'z'), QString(80, u'z') },
        { u"\U0001F600"_qs.repeated(90), u"\U0001F600"_qs.repeated(80) },
    };
    for (const auto& [title, name] : cases) {
        Meeting m = meeting();
        m.title = title;
        EXPECT_EQ(m.exportFileName(), name) << title.toStdString();
    }
    // The display title keeps what the file name may not hold.
    Meeting m = meeting();
    m.title = u"Right\u202Eleft"_qs;
    EXPECT_EQ(m.displayTitle(), u"Right\u202Eleft"_qs);
}

TEST_F(MeetingTitlesTest, MarkdownAndPlainNotes)
{
    Meeting bare = meeting();
    bare.title = "Sync";
    bare.duration = 90;
    bare.transcript = { { "You", "Hi", 5.0 } };
    EXPECT_EQ(bare.markdown(MyNotes { { { " \t", 3.0 } } }, false),
        u"# Sync\n\n"_qs + MeetingText::dateText(bare.startedAt) + u" \u00b7 2 min\n"_qs);

    Meeting m = bare;
    m.summary = "We met.";
    m.keyPoints = QStringList { "first\nsecond" };
    m.decisions = QStringList {};
    m.openQuestions = QStringList { "When?" };
    m.actionItems = { "Send\nnotes" };
    m.topics = std::vector<Meeting::Topic> { { "Budget", 3725.0, { "Up" } },
        { "Misc", std::nullopt, {} } };
    m.transcript = { { "You", "Hi", 65.0 }, { "Speaker 1", "Hello", std::nullopt } };
    const MyNotes notes { { { "typed", 75 * 60 + 2.9 }, { "   ", std::nullopt },
        { "untimed", std::nullopt } } };
    EXPECT_EQ(m.markdown(notes, true),
        u"# Sync\n\n"_qs + MeetingText::dateText(m.startedAt)
            + u" \u00b7 2 min\n\n"
              "## Summary\n\nWe met.\n\n"
              "## Key points\n\n- first second\n\n"
              "## Open questions\n\n- When?\n\n"
              "## My notes\n\n- [75:02] typed\n- untimed\n\n"
              "## Next steps\n\n- [ ] Send notes\n\n"
              "## Discussion\n\n### Budget (1:02:05)\n\n- Up\n\n### Misc\n\n\n"
              "## Transcript\n\n[01:05] **You:** Hi\n\n**Speaker 1:** Hello\n"_qs);
    EXPECT_FALSE(m.markdown(notes, false).contains("## Transcript"));
    EXPECT_EQ(m.markdown(), m.markdown(MyNotes {}, true));

    m.notesLanguage = "de-AT";
    EXPECT_TRUE(m.markdown().contains("## Wichtige Punkte"));
    EXPECT_EQ(m.plainNotes(),
        "# Sync\n\nWe met.\n\nKey points\n- first\nsecond\n\nOpen questions\n- When?\n\n"
        "Action items\n- Send\nnotes\n\nBudget (1:02:05)\n- Up\n\nMisc\n\n"
        "Transcript\nYou: Hi\nSpeaker 1: Hello");
}

TEST_F(MeetingTitlesTest, NotesHeadingsByLanguage)
{
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        { std::nullopt, "Summary" },
        { "", "Summary" },
        { "es-419", "Resumen" },
        { "ES", "Resumen" },
        { "fa-AF", u"\u062e\u0644\u0627\u0635\u0647"_qs },
        { "pt", "Summary" },
        { "zh-CN", "Summary" },
        { "tr_TR", u"\u00d6zet"_qs },
        { "ru", u"\u041a\u0440\u0430\u0442\u043a\u043e"_qs },
    };
    for (const auto& [language, summary] : cases)
        EXPECT_EQ(NotesHeadings::forLanguage(language).summary, summary)
            << language.value_or("none").toStdString();
    EXPECT_TRUE(NotesHeadings::forLanguage("fa").decisions.contains(QChar(0x200C)));
    EXPECT_EQ(NotesHeadings::forLanguage("fa").decisions,
        u"\u062a\u0635\u0645\u06cc\u0645\u200c\u0647\u0627"_qs);

    // Without a notes language, the language of the summary and key points decides.
    QString asked;
    NotesHeadings::setLanguageDetector([&asked](const QString& text) -> std::optional<QString> {
        asked = text;
        return text.startsWith(u'\u0645') ? std::optional<QString>("fa") : std::nullopt;
    });
    Meeting m = meeting();
    m.summary = u"\u0645\u0627 \u062f\u06cc\u062f\u06cc\u0645"_qs;
    m.keyPoints = QStringList { "a", "b" };
    EXPECT_EQ(NotesHeadings::forMeeting(m), NotesHeadings::forLanguage("fa"));
    EXPECT_EQ(asked, m.summary + " a b");
    m.summary.clear();
    m.keyPoints.reset();
    EXPECT_EQ(NotesHeadings::forMeeting(m), NotesHeadings {});
    m.notesLanguage = "de";
    m.summary = u"\u0645 in English really"_qs;
    EXPECT_EQ(NotesHeadings::forMeeting(m).summary, "Zusammenfassung");
}
