#include "core/meetings/TranscriptFiles.h"
#include "tests/support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

struct Block
{
    QString text;
    bool bold = false;
    QString size;
    QString after;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Block& block)
{
    return out << block.text.toStdString() << (block.bold ? " bold " : " ")
               << block.size.toStdString() << "/" << block.after.toStdString();
}

// Per paragraph: its joined texts, whether its first run is bold, its size and space after.
std::vector<Block> blocks(const QByteArray& xml)
{
    std::vector<Block> out;
    QXmlStreamReader reader(xml);
    bool inText = false;
    bool firstRun = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.qualifiedName();
        if (reader.isStartElement()) {
            if (name == u"w:p") {
                out.emplace_back();
                firstRun = true;
            } else if (name == u"w:spacing" && !out.empty()) {
                out.back().after = reader.attributes().value("w:after").toString();
            } else if (name == u"w:b" && firstRun && !out.empty()) {
                out.back().bold = true;
            } else if (name == u"w:sz" && !out.empty()) {
                out.back().size = reader.attributes().value("w:val").toString();
            } else if (name == u"w:t") {
                inText = true;
            }
        } else if (reader.isEndElement()) {
            if (name == u"w:t")
                inText = false;
            else if (name == u"w:r")
                firstRun = false;
        } else if (reader.isCharacters() && inText && !out.empty()) {
            out.back().text += reader.text();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return out;
}

QByteArray unzip(const QStringList& arguments)
{
    QProcess process;
    process.start("unzip", arguments);
    EXPECT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

Meeting fullMeeting()
{
    Meeting meeting(
        QUuid::createUuid(), QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC), false);
    meeting.title = "Plan & <b>budget</b>";
    meeting.duration = 125;
    meeting.status = Meeting::Status::ready();
    meeting.notesLanguage = "en";
    meeting.summary = "We agreed <img src=x> & \"more\".";
    meeting.keyPoints = QStringList { "Costs", "Dates" };
    meeting.actionItems = { "Send the plan" };
    meeting.topics = std::vector<Meeting::Topic> { { "Budget", 75.0, { "Cut travel" } } };
    meeting.transcript = { { "Ann", "Hello <there>", 1.0 }, { "Bob", "Hi", 2.0 } };
    meeting.gist = "A short gist";
    return meeting;
}

} // namespace

TEST(TranscriptFiles, WordDocumentHoldsTheNotesInOrderEscaped)
{
    MyNotes notes;
    notes.lines = { { "Ask about rooms", 65.0 } };
    const auto docx = TranscriptFiles::wordDocument(fullMeeting(), notes);
    ASSERT_TRUE(docx.has_value());
    QTemporaryDir folder;
    const QString path = folder.filePath("notes.docx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*docx);
    file.close();

    EXPECT_EQ(QString::fromUtf8(unzip({ "-Z1", path })).split('\n', Qt::SkipEmptyParts),
        (QStringList { "[Content_Types].xml", "_rels/.rels", "word/document.xml" }));
    unzip({ "-tq", path });
    const std::vector<Block> got = blocks(unzip({ "-p", path, "word/document.xml" }));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (Block { "Plan & <b>budget</b>", true, "40", "80" }));
    EXPECT_TRUE(got[1].text.endsWith(QString::fromUtf8(" · 2 min"))) << got[1];
    const std::vector<Block> rest(got.begin() + 2, got.end());
    const std::vector<Block> expected {
        { "Summary", true, "28", "120" },
        { "We agreed <img src=x> & \"more\".", false, "24", "280" },
        { "Key points", true, "28", "120" },
        { QString::fromUtf8("• Costs"), false, "24", "80" },
        { QString::fromUtf8("• Dates"), false, "24", "280" },
        { "My notes", true, "28", "120" },
        { QString::fromUtf8("• [01:05] Ask about rooms"), false, "24", "280" },
        { "Next steps", true, "28", "120" },
        { QString::fromUtf8("☐ Send the plan"), false, "24", "280" },
        { "Discussion", true, "28", "120" },
        { "Budget (01:15)", true, "24", "80" },
        { QString::fromUtf8("• Cut travel"), false, "24", "240" },
        { "Transcript", true, "28", "120" },
        { "Ann: Hello <there>", true, "24", "160" },
        { "Bob: Hi", true, "24", "160" },
        { "Summary", true, "28", "80" },
        { "A short gist", false, "24", "160" },
    };
    EXPECT_EQ(rest, expected);
}

TEST(TranscriptFiles, TranscriptAloneHasNoHeadingAndOneSpeakerIsNotNamed)
{
    Meeting meeting(
        QUuid::createUuid(), QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC), false);
    meeting.title = "Call";
    meeting.transcript = { { "Ann", "One", 1.0 }, { "Ann", "Two", {} } };
    const auto paragraphs = TranscriptFiles::wordParagraphs(meeting, {});
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_EQ(paragraphs[2].runs, (std::vector<DocxWriter::Run> { { "One", false } }));
    EXPECT_EQ(paragraphs[3].runs, (std::vector<DocxWriter::Run> { { "Two", false } }));
}

TEST(TranscriptFiles, PackerFailureGivesNothingAndLeavesNoFolder)
{
    QTemporaryDir temp;
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QStringList packers { temp.filePath("no-such-zip"), "/bin/false", "/dev/null" };
    for (const QString& zip : packers) {
        EXPECT_FALSE(TranscriptFiles::packDocx({}, zip).has_value()) << zip.toStdString();
        EXPECT_TRUE(QDir(temp.path())
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty())
            << zip.toStdString();
    }
    qputenv("TMPDIR", old);
}

// A packer that never ends is stopped: no document, a line in the log, no folder left.
TEST(TranscriptFiles, AHungPackerIsStopped)
{
    QTemporaryDir temp;
    const QString zip = temp.filePath("hung-zip");
    {
        QFile script(zip);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec /bin/sleep 600\n");
    }
    QFile::setPermissions(zip, QFile::ReadOwner | QFile::ExeOwner);
    QTemporaryDir scratch;
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    lumavert::test::LogLines log;
    EXPECT_FALSE(TranscriptFiles::packDocx({}, zip, 300).has_value());
    qputenv("TMPDIR", old);
    EXPECT_EQ(log.lines(),
        QStringList { "docx: the packer did not finish within 300 ms and was stopped" });
    EXPECT_TRUE(QDir(scratch.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}
