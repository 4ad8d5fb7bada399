#include "app/meetings/NotesShare.h"
#include "tests/app/meetings/MeetingPageFixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::readyMeeting;

// The output of one poppler tool run over `pdf`; empty when it is not installed.
QString popplerOutput(const QString& tool, const QByteArray& pdf, QStringList arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QTemporaryDir folder;
    QFile file(folder.filePath("notes.pdf"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess process;
    arguments << file.fileName();
    if (tool == "pdftotext")
        arguments << "-";
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished());
    return QString::fromUtf8(process.readAllStandardOutput());
}

Meeting notesMeeting()
{
    Meeting meeting = readyMeeting(
        QStringLiteral("Launch review"), QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC));
    meeting.notesLanguage = QStringLiteral("en");
    meeting.summary = QStringLiteral("The <img src=x> tag & <b>bold</b> stay text.");
    meeting.keyPoints = QStringList { QStringLiteral("First line\nsecond line") };
    meeting.transcript = {
        { QStringLiteral("Ann"), QStringLiteral("Hello there"), 10.0 },
        { QString(), QStringLiteral("Nobody said it"), std::nullopt },
    };
    return meeting;
}

NotesShare::PdfSetup a4()
{
    NotesShare::PdfSetup setup = NotesShare::PdfSetup::current();
    setup.paper = QPageSize(QPageSize::A4);
    return setup;
}

} // namespace

TEST(NotesPdf, TextComesOutInOrderAndMarkupStaysText)
{
    const auto pdf = NotesShare::pdf(notesMeeting(), {}, a4());
    ASSERT_TRUE(pdf.has_value());
    EXPECT_TRUE(pdf->startsWith("%PDF-"));
    const QString text = popplerOutput("pdftotext", *pdf, { "-layout" });
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList inOrder { "Launch review", "Summary",
        "The <img src=x> tag & <b>bold</b> stay text.", "Key points", "First line second line",
        "Decisions", "Ship on Friday", "Open questions", "Next steps", "Robin: send the deck",
        "Discussion", "Release plan", "00:12", "Beta on Friday", "Transcript", "00:10",
        "Ann: Hello there", ": Nobody said it" };
    qsizetype at = 0;
    for (const QString& piece : inOrder) {
        const qsizetype found = text.indexOf(piece, at);
        ASSERT_GE(found, 0) << piece.toStdString() << " after " << at << " in\n"
                            << text.toStdString();
        at = found + piece.size();
    }
    EXPECT_FALSE(text.contains("00:00")) << "an untimed line has no time";
}

TEST(NotesPdf, PaperAndPagesFollowTheSetup)
{
    Meeting meeting = notesMeeting();
    for (int i = 0; i < 200; ++i)
        meeting.transcript.push_back(
            { QStringLiteral("Ann"), QStringLiteral("Line %1").arg(i), double(i) });
    struct Row
    {
        QPageSize::PageSizeId paper;
        QString size;
    };
    for (const Row& row : { Row { QPageSize::A4, "595 x 842 pts (A4)" },
             Row { QPageSize::Letter, "612 x 792 pts (letter)" } }) {
        NotesShare::PdfSetup setup = a4();
        setup.paper = QPageSize(row.paper);
        const auto pdf = NotesShare::pdf(meeting, {}, setup);
        ASSERT_TRUE(pdf.has_value());
        const QString info = popplerOutput("pdfinfo", *pdf, {});
        if (info.isEmpty())
            GTEST_SKIP() << "pdfinfo is not installed";
        EXPECT_TRUE(info.contains(row.size)) << info.toStdString();
        const QRegularExpression pages("Pages:\\s+(\\d+)");
        const auto match = pages.match(info);
        ASSERT_TRUE(match.hasMatch());
        EXPECT_GT(match.captured(1).toInt(), 1) << "the transcript runs over";
    }
}

TEST(NotesPdf, TheDocumentIsTitledAsItsFirstLine)
{
    Meeting imported = notesMeeting();
    imported.setKind(Meeting::Kind::recording);
    imported.title.clear();
    imported.sourceName = QStringLiteral("Q3 <board> & call.m4a");
    const std::pair<Meeting, QString> cases[]
        = { { notesMeeting(), "Launch review" }, { imported, "Q3 <board> & call.m4a" } };
    for (const auto& [meeting, title] : cases) {
        SCOPED_TRACE(title.toStdString());
        const auto pdf = NotesShare::pdf(meeting, {}, a4());
        ASSERT_TRUE(pdf.has_value());
        const QString info = popplerOutput("pdfinfo", *pdf, {});
        if (info.isEmpty())
            GTEST_SKIP() << "pdfinfo is not installed";
        const auto match
            = QRegularExpression("^Title:\\s+(.*)$", QRegularExpression::MultilineOption)
                  .match(info);
        ASSERT_TRUE(match.hasMatch()) << info.toStdString();
        EXPECT_EQ(match.captured(1), title);
        EXPECT_EQ(NotesShare::pdfTitle(meeting), title);
    }
}

TEST(NotesPdf, BulletsHangAndRightToLeftParagraphsTurn)
{
    Meeting meeting = notesMeeting();
    meeting.keyPoints = QStringList { QString::fromUtf8("مرحبا بكم في الاجتماع اليوم"),
        QString::fromUtf8("Meet at the café called مرحبا today") };
    const NotesShare::PdfSetup setup = a4();
    const auto document = NotesShare::pdfText(meeting, {}, setup);
    const double s = setup.scale;
    std::vector<QTextBlock> items;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.text().startsWith(QString::fromUtf8("•\t")))
            items.push_back(block);
    ASSERT_GE(items.size(), 4u);
    struct Row
    {
        Qt::LayoutDirection direction;
        QTextOption::TabType tab;
    };
    const Row rows[]
        = { { Qt::RightToLeft, QTextOption::RightTab }, { Qt::LeftToRight, QTextOption::LeftTab } };
    for (size_t i = 0; i < 2; ++i) {
        const QTextBlockFormat format = items[i].blockFormat();
        EXPECT_EQ(format.layoutDirection(), rows[i].direction) << i;
        ASSERT_EQ(format.tabPositions().size(), 1) << i;
        EXPECT_EQ(format.tabPositions()[0].type, rows[i].tab) << i;
        EXPECT_DOUBLE_EQ(format.tabPositions()[0].position, 14 * s);
        EXPECT_DOUBLE_EQ(format.textIndent(), -14 * s);
        EXPECT_DOUBLE_EQ(
            rows[i].direction == Qt::RightToLeft ? format.rightMargin() : format.leftMargin(),
            14 * s);
    }
    // A heading after an item: the item's 3 after and the heading's 14 before, added.
    const QTextBlock heading = items[1].next();
    EXPECT_EQ(heading.text(), "Decisions");
    EXPECT_DOUBLE_EQ(heading.blockFormat().topMargin(), 17 * s);
    EXPECT_DOUBLE_EQ(heading.blockFormat().bottomMargin(), 0);
}

} // namespace lumavert
