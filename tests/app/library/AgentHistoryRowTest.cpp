#include "app/library/AgentHistoryRow.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Kind = AgentActivity::Kind;
using Row = AgentHistoryRow;

DictationRecord record(std::optional<QString> errorCode = QStringLiteral("agent_write"))
{
    DictationRecord r;
    r.id = QStringLiteral("r1");
    r.rawTranscript = QStringLiteral("shorten this");
    r.targetAppName = QStringLiteral("Text Editor");
    r.errorCode = std::move(errorCode);
    return r;
}

AgentActivity activity(Kind kind)
{
    return AgentActivity(kind, QStringLiteral("shorten this"), QStringLiteral("Mail"));
}

TEST(AgentHistoryRowTexts, aFailureWithoutItsFileShowsTheCodeAndTheNoteOnly)
{
    DictationRecord failed = record(QStringLiteral("agent_failed"));
    failed.errorMessage = QStringLiteral("Couldn't reach Gemini, so nothing was typed.");
    EXPECT_TRUE(Row::isFailed(failed, std::nullopt));
    EXPECT_EQ(Row::failureText(std::nullopt), QStringLiteral("Couldn't do it"));
    const auto sections = Row::sections(failed, std::nullopt);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].label, QStringLiteral("Why"));
    EXPECT_EQ(Row::metaLine(failed, std::nullopt, true), QStringLiteral("Text Editor"));

    // A failed kind with a result still shows the result, although the icon is the warning.
    AgentActivity shown = activity(Kind::failed);
    shown.after = QStringLiteral("Draft text");
    EXPECT_TRUE(Row::isFailed(record(), shown));
    EXPECT_EQ(Row::result(shown), QStringLiteral("Draft text"));
    // Blank results are none.
    shown.after = QStringLiteral(" \n ");
    EXPECT_FALSE(Row::result(shown));
}

TEST(AgentHistoryRowTexts, theContextPhraseIsClippedAfterSixtyCharacters)
{
    const QString sixty(60, u'x');
    struct Case
    {
        const char* name;
        std::optional<QString> repliedTo;
        std::optional<QString> pointed;
        Kind kind;
        std::optional<QString> before;
        std::optional<QString> phrase;
    };
    const Case cases[] = {
        { "sixty whole", sixty, std::nullopt, Kind::reply, std::nullopt,
            QStringLiteral("Replying to: ") + sixty },
        { "sixty-one cut", sixty + u'y', std::nullopt, Kind::reply, std::nullopt,
            QStringLiteral("Replying to: ") + sixty + QStringLiteral("…") },
        { "only line breaks and spaces", QStringLiteral("\n  \n"), std::nullopt, Kind::reply,
            std::nullopt, QStringLiteral("Replying to: ") },
        { "reply wins over pointed", QStringLiteral("Ann"), QStringLiteral("a message"),
            Kind::reply, std::nullopt, QStringLiteral("Replying to: Ann") },
        { "pointed on one line", std::nullopt, QStringLiteral("line one\nline two"),
            Kind::answerScreen, std::nullopt, QStringLiteral("Read: line one line two") },
        { "an edit of a selection", std::nullopt, std::nullopt, Kind::edit, QStringLiteral("x"),
            QStringLiteral("Your selected text") },
        { "nothing to say", std::nullopt, std::nullopt, Kind::write, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivity a = activity(c.kind);
        a.repliedTo = c.repliedTo;
        a.pointed = c.pointed;
        a.before = c.before;
        EXPECT_EQ(Row::contextPhrase(a), c.phrase);
    }
}

TEST(AgentHistoryRowTexts, theWordChangeShowsOnlyExpandedAndOnlyWhenTheCountChanges)
{
    const QLocale english(QLocale::English);
    AgentActivity edit = activity(Kind::edit);
    edit.before = QStringLiteral("one two three");
    edit.after = QStringLiteral("four five six");
    EXPECT_FALSE(Row::wordChange(edit, english));
    edit.after = QStringLiteral("one two");
    EXPECT_EQ(Row::wordChange(edit, english), QStringLiteral("3 → 2 words"));
    EXPECT_EQ(
        Row::metaLine(record(), edit, false, english), QStringLiteral("Mail · Your selected text"));
    EXPECT_EQ(Row::metaLine(record(), edit, true, english),
        QStringLiteral("Mail · Your selected text · 3 → 2 words"));
    edit.before = QString(1204, u'a').replace(u'a', QStringLiteral("w "));
    EXPECT_EQ(Row::wordChange(edit, english), QStringLiteral("1,204 → 2 words"));
}

TEST(AgentHistoryRowTexts, theDetailsListWhatTheAgentWorkedFromInOrder)
{
    AgentActivity a = activity(Kind::edit);
    a.pointed = QStringLiteral("pointed");
    a.before = QStringLiteral("before");
    a.after = QStringLiteral("after");
    a.note = QStringLiteral("note");
    a.sources = { QStringLiteral("one"), QStringLiteral("two") };
    a.turns = { { QStringLiteral("and then?"), QStringLiteral("then this") } };
    QStringList labels;
    for (const auto& section : Row::sections(record(), a))
        labels.append(section.label + (section.copyable ? QStringLiteral("+copy") : QString()));
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("You pointed at"), QStringLiteral("Before"),
            QStringLiteral("After+copy"), QStringLiteral("Why"), QStringLiteral("Sources"),
            QStringLiteral("Then you asked: “and then?”") }));
    a.kind = Kind::answerWeb;
    EXPECT_EQ(Row::sections(record(), a)[1].label, QStringLiteral("You had highlighted"));
    EXPECT_EQ(Row::resultLabel(Kind::command), QStringLiteral("Command"));
    EXPECT_EQ(Row::resultLabel(Kind::shownInWindow), QStringLiteral("What it wrote"));
    EXPECT_EQ(Row::plainPreview(QStringLiteral("**Bold**\nnext")), QStringLiteral("Bold next"));
}

TEST(AgentHistoryRowTexts, theRowReadsItsFolderAndCopiesWithFeedback)
{
    QTemporaryDir dir;
    DictationRecord r = record();
    r.folder = dir.path();
    AgentActivity a = activity(Kind::write);
    a.after = QStringLiteral("Written");
    AgentActivity::write(a, dir.path());
    QStringList copied;
    Row row;
    QObject::connect(
        &row, &Row::copyRequested, [&copied](const QString& text) { copied.append(text); });
    row.setRecord(r);
    EXPECT_EQ(row.preview(), QStringLiteral("Written"));
    EXPECT_FALSE(row.keptNote());
    row.copyResult();
    r.rawTranscript.reset();
    row.setRecord(r);
    // The headline falls back on what the activity heard; copying what was said does not.
    EXPECT_EQ(row.headline(), QStringLiteral("shorten this"));
    row.copyWhatYouSaid();
    EXPECT_EQ(copied, (QStringList { QStringLiteral("Written"), QString() }));
    EXPECT_TRUE(row.copied());
    row.setExpanded(true);
    EXPECT_TRUE(row.preview().isEmpty());
}

// The time of day without seconds, as the page's other rows, in locales whose short form has them.
TEST(AgentHistoryRowTexts, theTimeShowsHoursAndMinutesOnly)
{
    const QLocale before;
    DictationRecord r = record();
    r.folder = QStringLiteral("/nonexistent/r1");
    r.startedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15)).toUTC();
    for (const QLocale& locale : { QLocale::c(), QLocale(QLocale::German, QLocale::Germany) }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        Row row;
        row.setRecord(r);
        EXPECT_EQ(row.time().toStdString(), "09:30");
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace lumavert
