#include "app/transcribe/TranscriptExportFiles.h"
#include "core/meetings/TranscriptExport.h"
#include "core/meetings/TranscriptFiles.h"
#include "platform/fake/FakeFileDialogs.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using TranscriptFiles::Format;

Meeting voiceMessage()
{
    Meeting meeting(
        QUuid::createUuid(), QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC), false);
    meeting.setKind(Meeting::Kind::voiceMessage);
    meeting.title = QStringLiteral("Team call");
    meeting.transcript = { { QStringLiteral("Ann"), QStringLiteral("Hello there."), 0.0 },
        { QStringLiteral("Ann"), QStringLiteral("See you at noon."), 2.5 } };
    meeting.gist = QStringLiteral("A greeting and a time.");
    meeting.translations = std::vector<Meeting::SavedTranslation> { { QStringLiteral("de-DE"),
                                                                        QStringLiteral("Hallo.") },
        { QStringLiteral("fr-FR"), QStringLiteral("Bonjour.") } };
    return meeting;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString documentXml(const QString& docx)
{
    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/unzip"),
        { QStringLiteral("-p"), docx, QStringLiteral("word/document.xml") });
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST(TranscriptExportFormats, RawValuesExtensionsAndNames)
{
    struct Case
    {
        Format format;
        const char* raw;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        { Format::text, "text", "txt", "Team call.txt" },
        { Format::subtitles, "subtitles", "srt", "Team call.srt" },
        { Format::word, "word", "docx", "Team call.docx" },
    };
    const Meeting meeting = voiceMessage();
    std::vector<Format> order;
    for (const Case& c : cases) {
        order.push_back(c.format);
        EXPECT_EQ(TranscriptFiles::rawValue(c.format), QString::fromLatin1(c.raw));
        EXPECT_EQ(TranscriptFiles::formatFromRaw(QString::fromLatin1(c.raw)), c.format);
        EXPECT_EQ(TranscriptFiles::fileExtension(c.format), QString::fromLatin1(c.extension));
        EXPECT_EQ(
            TranscriptExportFiles::suggestedName(meeting, c.format), QString::fromUtf8(c.name));
        const auto filters = TranscriptExportFiles::filters(c.format);
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0].patterns, QStringList { QStringLiteral("*.") + c.extension });
    }
    EXPECT_EQ(std::vector<Format>(
                  std::begin(TranscriptFiles::allFormats), std::end(TranscriptFiles::allFormats)),
        order);
    for (const char* other : { "Text", "txt", "srt", "pdf", "" })
        EXPECT_FALSE(TranscriptFiles::formatFromRaw(QString::fromLatin1(other))) << other;
}

class TranscriptExportFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        dialogs = std::make_shared<FakeFileDialogs>();
    }

    bool run(TranscriptExportFiles& files, const Meeting& meeting, Format format)
    {
        return QCoro::waitFor(files.exportItem(meeting, format));
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeFileDialogs> dialogs;
};

TEST_F(TranscriptExportFilesTest, TheChosenFileHoldsTheFormatsContent)
{
    const Meeting meeting = voiceMessage();
    TranscriptExportFiles files(dialogs);
    struct Case
    {
        Format format;
        QByteArray expected;
    };
    const Case cases[] = {
        { Format::text,
            TranscriptExport::text(meeting, TranscriptFiles::dateText(meeting)).toUtf8() },
        { Format::subtitles, TranscriptExport::srt(meeting).toUtf8() },
    };
    for (const Case& c : cases) {
        const QString path
            = folder.filePath(TranscriptExportFiles::suggestedName(meeting, c.format));
        dialogs->saveAnswer = path;
        EXPECT_TRUE(run(files, meeting, c.format));
        EXPECT_EQ(dialogs->lastProposedName, QFileInfo(path).fileName());
        EXPECT_EQ(read(path), c.expected);
    }
    // The text carries what the page shows: the transcript, the gist and both translations,
    // without a speaker label for a single speaker.
    const QString text = QString::fromUtf8(read(folder.filePath(QStringLiteral("Team call.txt"))));
    for (const char* part : { "Hello there.", "A greeting and a time.", "Hallo.", "Bonjour." })
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    EXPECT_FALSE(text.contains(QStringLiteral("Ann:")));

    const QString docx = folder.filePath(QStringLiteral("Team call.docx"));
    dialogs->saveAnswer = docx;
    EXPECT_TRUE(run(files, meeting, Format::word));
    EXPECT_TRUE(read(docx).startsWith("PK"));
    const QString xml = documentXml(docx);
    const auto at = [&](const char* part) { return xml.indexOf(QString::fromUtf8(part)); };
    EXPECT_GE(at("Team call"), 0);
    EXPECT_GT(at("Hello there."), at("Team call"));
    EXPECT_GT(at(">Summary<"), at("See you at noon."));
    EXPECT_GT(at("Translation (German"), at("A greeting and a time."));
    EXPECT_GT(at("Translation (French"), at("Translation (German"));
    EXPECT_LT(at("Ann: "), 0);
}

TEST_F(TranscriptExportFilesTest, CancellingWritesNothing)
{
    TranscriptExportFiles files(dialogs);
    dialogs->saveAnswer.reset();
    for (const Format format : TranscriptFiles::allFormats)
        EXPECT_FALSE(run(files, voiceMessage(), format));
    EXPECT_EQ(dialogs->saves, 3);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(TranscriptExportFilesTest, AWordDocumentThatCannotBePackedAsksNothing)
{
    QTemporaryDir scratch;
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    TranscriptExportFiles files(dialogs);
    dialogs->saveAnswer = folder.filePath(QStringLiteral("out.docx"));
    for (const QString& zip :
        { folder.filePath(QStringLiteral("no-zip")), QStringLiteral("/bin/false") }) {
        files.setZipProgram(zip);
        EXPECT_FALSE(run(files, voiceMessage(), Format::word)) << zip.toStdString();
    }
    qputenv("TMPDIR", old);
    EXPECT_EQ(dialogs->saves, 0);
    EXPECT_FALSE(QFileInfo::exists(*dialogs->saveAnswer));
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());
}

// A link placed where the file goes is refused, never written through.
TEST_F(TranscriptExportFilesTest, ALinkAtTheChosenPlaceIsNotFollowed)
{
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.txt"));
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString link = folder.filePath(QStringLiteral("Team call.txt"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    dialogs->saveAnswer = link;
    TranscriptExportFiles files(dialogs);
    EXPECT_FALSE(run(files, voiceMessage(), Format::text));
    EXPECT_EQ(read(elsewhere), "kept");
}

} // namespace
} // namespace lumavert
