#include "core/meetings/GranolaImport.h"
#include "fuzz/MeetingTextInvariants.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <random>

using namespace lumavert;

namespace {

const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc());

std::vector<GranolaImport::Item> itemsOf(const QString& text)
{
    auto items = GranolaImport::items(text, kNow);
    EXPECT_TRUE(items.has_value()) << text.toStdString();
    return items.value_or(std::vector<GranolaImport::Item> {});
}

QStringList noteTexts(const MyNotes& notes)
{
    QStringList texts;
    for (const MyNotes::Line& line : notes.lines) {
        EXPECT_FALSE(line.at.has_value());
        texts.append(line.text);
    }
    return texts;
}

} // namespace

TEST(GranolaImport, RecognisesTheExportByItsHeader)
{
    struct Case
    {
        const char* name;
        QString text;
        std::optional<size_t> items; // nothing: not such an export
    };
    const Case cases[] = {
        { "mixed case and padded names", "Document_Title, \t Summary \nStand-up,went fine\n", 1 },
        { "notes alone suffice", "document_title,notes\nA,one\n", 1 },
        { "transcript alone suffices", "transcript,document_title\nhello,A\n", 1 },
        { "title and date only", "document_title,document_created\nA,2024-03-05\n", {} },
        { "title named otherwise", "title,summary\nA,B\n", {} },
        { "no rows at all", "", {} },
        { "blank lines only", "\n\n\r\n", {} },
        { "header then blank lines", "document_title,summary\n\n\n", 0 },
        { "header alone", "document_title,summary", 0 },
    };
    // A name given twice: its first column.
    const auto twice = itemsOf("summary,document_title,Summary\nfirst,A,second\n");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].meeting.summary, u"first");
    for (const Case& c : cases) {
        const auto items = GranolaImport::items(c.text, kNow);
        ASSERT_EQ(items.has_value(), c.items.has_value()) << c.name;
        if (items) {
            EXPECT_EQ(items->size(), *c.items) << c.name;
        }
    }
}

TEST(GranolaImport, RowBecomesAReadyMeetingWithItsNotes)
{
    const QString text = QStringLiteral(
        "document_title,document_created,summary,notes,transcript,extra\n"
        "Design review,2024-03-05T14:30:00Z,\"## Summary\n\n\n- **Decision:** ship it\","
        "\"  - first **point**  \n\n\t\n* • second\n**\",\"[00:05] Ann: Hello there\n"
        "[00:40] Bo: Hi\",ignored\n");
    const auto items = itemsOf(text);
    ASSERT_EQ(items.size(), 1u);
    const Meeting& meeting = items[0].meeting;
    EXPECT_FALSE(meeting.id.isNull());
    EXPECT_EQ(meeting.title, u"Design review");
    EXPECT_EQ(meeting.calendarTitle, u"Design review"_qs);
    EXPECT_EQ(meeting.startedAt, QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc()));
    EXPECT_EQ(meeting.status, Meeting::Status::ready());
    EXPECT_EQ(meeting.summary, u"Summary\n\nDecision: ship it");
    EXPECT_TRUE(meeting.actionItems.isEmpty());
    ASSERT_EQ(meeting.transcript.size(), 2u);
    EXPECT_EQ(meeting.transcript[0], (Meeting::Segment { "Ann", "Hello there", 5.0 }));
    EXPECT_GT(meeting.duration, 40.0);
    EXPECT_TRUE(meeting.includesSystemAudio);
    EXPECT_EQ(meeting.titleIsUser, true);
    EXPECT_EQ(meeting.sourceName, u"Granola"_qs);
    EXPECT_EQ(meeting.kind(), Meeting::Kind::meeting);
    EXPECT_FALSE(meeting.kindRaw || meeting.keyPoints || meeting.decisions || meeting.openQuestions
        || meeting.topics || meeting.sourcePath || meeting.systemOffset || meeting.hasVideo
        || meeting.pieceCount);
    // "**" alone is a line with no text; blank lines are no lines.
    EXPECT_EQ(noteTexts(items[0].notes), (QStringList { "first point", "second", "" }));
    // What the store writes reads back as the same record.
    EXPECT_EQ(MeetingJson::fromBytes(MeetingJson::toBytes(meeting).value()).value(), meeting);
}

TEST(GranolaImport, RowsThatCannotBeUsedAndMissingCells)
{
    const QString text = QStringLiteral("document_title,summary,notes,transcript\n"
                                        ",Only a summary\n"
                                        ",,just notes\n"
                                        ",,,\n"
                                        "Short row\n"
                                        "Second,two\n");
    const auto items = itemsOf(text);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].meeting.title, u"Granola meeting");
    EXPECT_FALSE(items[0].meeting.calendarTitle.has_value());
    EXPECT_EQ(items[0].meeting.summary, u"Only a summary");
    EXPECT_EQ(items[1].meeting.title, u"Short row");
    EXPECT_EQ(items[1].meeting.summary, u"");
    EXPECT_TRUE(items[1].meeting.transcript.empty());
    EXPECT_EQ(items[1].meeting.duration, 0.0);
    EXPECT_EQ(items[2].meeting.title, u"Second");
    // A new identifier per row, and per import.
    EXPECT_NE(items[1].meeting.id, items[2].meeting.id);
    EXPECT_NE(itemsOf(text)[0].meeting.id, items[0].meeting.id);
    // No readable date: the import's moment.
    EXPECT_EQ(items[2].meeting.startedAt, kNow);
}

TEST(GranolaImport, Dates)
{
    const QDateTime utc1430(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc());
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 30), Qt::LocalTime);
    struct Case
    {
        QString text;
        std::optional<QDateTime> date;
    };
    const Case cases[] = {
        { "2024-03-05T14:30:00.123Z", utc1430.addMSecs(123) },
        { "2024-03-05T14:30:00Z", utc1430 },
        { "2024-03-05T14:30:00+01:00", utc1430.addSecs(-3600) },
        { "2024-03-05T14:30:00.5-02:30", utc1430.addSecs(9000).addMSecs(500) },
        { "2024-03-05 14:30:15", local.addSecs(15) },
        { "2024-03-05 14:30", local },
        { "2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime) },
        { "05/03/2024", {} },
        { "", {} },
        { "2024-03-05T14:30", {} },
        { "2024-03-05T14:30:00", {} },
        { "2024-02-30", {} },
        { "2024-03-05 25:00", {} },
        { " 2024-03-05", {} },
    };
    for (const Case& c : cases) {
        const auto date = GranolaImport::parseDate(c.text);
        ASSERT_EQ(date.has_value(), c.date.has_value()) << c.text.toStdString();
        if (date) {
            EXPECT_EQ(date->toMSecsSinceEpoch(), c.date->toMSecsSinceEpoch())
                << c.text.toStdString();
        }
    }
    // The record keeps whole seconds.
    const auto items
        = itemsOf("document_title,document_created,summary\nA,2024-03-05T14:30:00.987Z,s\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].meeting.startedAt, utc1430);
}

TEST(GranolaImport, MarkdownMarks)
{
    const std::pair<QString, QString> lines[] = {
        { "## Action items", "Action items" },
        { "- **Owner:** design team", "Owner: design team" },
        { "* • point", "point" },
        { "\t###   deep  ", "deep" },
        { "• - order matters", "- order matters" },
        { "*single* _under_ 1. numbered", "*single* _under_ 1. numbered" },
        { "-no space", "-no space" },
        { "****", "" },
    };
    for (const auto& [line, cleaned] : lines)
        EXPECT_EQ(GranolaImport::cleanLine(line), cleaned) << line.toStdString();

    const std::pair<QString, QString> texts[] = {
        { "## Summary\n\n\n- **Decision:** ship it", "Summary\n\nDecision: ship it" },
        { "a\n\n\n\nb", "a\n\n\nb" },
        { "a\n\n\n\n\n\nb", "a\n\n\n\nb" },
        { "\n  # \na\n\n", "a" },
    };
    for (const auto& [text, cleaned] : texts)
        EXPECT_EQ(GranolaImport::cleanText(text), cleaned) << text.toStdString();
}

TEST(GranolaImport, CsvReading)
{
    using Rows = std::vector<QStringList>;
    const std::pair<QString, Rows> cases[] = {
        { "a,b\nc", { { "a", "b" }, { "c" } } },
        // Many lines in quotes, doubled quotes inside.
        { "t\n\"line one\nsays \"\"hi\"\",\nline three\"\n",
            { { "t" }, { "line one\nsays \"hi\",\nline three" } } },
        { "\"ab\"cd,x", { { "abcd", "x" } } },
        { "a\"b\",c", { { "a\"b\"", "c" } } },
        { "\"open to the end,\nstill", { { "open to the end,\nstill" } } },
        { "\"\",\"\"\n,\n\n\"\"\n", { { "", "" }, { "", "" } } },
        { "lone\rcarriage,x", { { "lone\rcarriage", "x" } } },
        { "a,\n", { { "a", "" } } },
        // A mark on a comma or a quote makes one character that is neither.
        { u"a,\u0301b\n\"\u0301x\""_qs, { { u"a,\u0301b"_qs }, { u"\"\u0301x\""_qs } } },
    };
    for (const auto& [text, rows] : cases)
        EXPECT_EQ(GranolaImport::parseCSV(text), rows) << text.toStdString();

    // A byte order mark and CR LF line ends read the same as without.
    const QString plain = QStringLiteral("document_title,transcript\nA,\"x\ny\"\nB,z\n");
    QString windows = plain;
    windows.replace(u"\n"_qs, u"\r\n"_qs);
    EXPECT_EQ(GranolaImport::parseCSV(u"\uFEFF"_qs + windows), GranolaImport::parseCSV(plain));
    EXPECT_EQ(GranolaImport::parseCSV(u"a\uFEFFb\r\n"_qs), (Rows { { "ab" } }));
    EXPECT_EQ(GranolaImport::parseCSV(u"a\r\uFEFF\nb"_qs), (Rows { { "a" }, { "b" } }));
}

// Rows written as any CSV writer would, with quotes, commas, line feeds, carriage returns and
// decomposed accents in the cells, read back as written; any text at all keeps the reader's
// rules.
TEST(GranolaImport, CsvReaderFuzz)
{
    std::mt19937 random(20240305);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QString pieces[] = { "a", "Z", " ", ",", "\"", "\n", "\r", "#", "e\u0301", "\u00e9",
        "\u4e2d", "\U0001F600" };
    for (int round = 0; round < 1500; ++round) {
        std::vector<QStringList> rows(size_t(1 + pick(4)));
        QString text;
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList encoded;
            for (int c = 0, cells = 1 + pick(4); c < cells; ++c) {
                QString cell;
                for (int k = pick(6); k > 0; --k)
                    cell += pieces[pick(std::size(pieces))];
                while (cell.contains(u"\r\n"_qs))
                    cell.replace(u"\r\n"_qs, u"\r"_qs);
                rows[r].append(cell);
                QString quoted = cell;
                quoted.replace(u"\""_qs, u"\"\""_qs);
                encoded.append(u'"' + quoted + u'"');
            }
            text += encoded.join(u',') + (r + 1 < rows.size() || pick(2) ? u"\n"_qs : u""_qs);
        }
        std::erase_if(rows, [](const QStringList& row) { return row == QStringList { "" }; });
        ASSERT_EQ(GranolaImport::parseCSV(text), rows) << text.toStdString();
    }

    const QString wild[] = { "a", ",", "\"", "\"\"", "\n", "\r", "\r\n", "\uFEFF", "\u0301",
        QString(QChar(0xD800)), QString(QChar(0xDC00)), "\t", " ", "x\"y" };
    for (int round = 0; round < 1500; ++round) {
        QString text;
        for (int k = pick(40); k > 0; --k)
            text += wild[pick(std::size(wild))];
        const QStringList violations = fuzz::csvViolations(text);
        ASSERT_TRUE(violations.isEmpty())
            << violations.join("; ").toStdString() << " in " << text.toStdString();
    }
}
