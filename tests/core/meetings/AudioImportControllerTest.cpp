#include "core/meetings/AudioImportController.h"

#include "core/foundation/KeychainStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <zlib.h>

#include <sys/stat.h>

using namespace lumavert;
using namespace lumavert::AudioImportController;

namespace {

// Answers every probe from the test's table.
class ScriptedProbe final : public MediaProbe
{
public:
    QCoro::Task<tl::expected<AudioImport::Probe, AudioImport::Failure>> probe(QString path) override
    {
        probed << path;
        co_return answer;
    }
    bool hasRoom(const QString&, double) override { return room; }

    tl::expected<AudioImport::Probe, AudioImport::Failure> answer
        = AudioImport::Probe { 60, false };
    bool room = true;
    QStringList probed;
};

void append16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void append32(QByteArray& out, quint32 value)
{
    append16(out, quint16(value & 0xFFFF));
    append16(out, quint16(value >> 16));
}

QByteArray rawDeflate(const QByteArray& data)
{
    z_stream stream {};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A zip file of the given members, stored or deflated.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members, bool deflated)
{
    QByteArray zip;
    QByteArray directory;
    for (const auto& [name, data] : members) {
        const QByteArray packed = deflated ? rawDeflate(data) : data;
        const QByteArray encoded = name.toUtf8();
        const quint32 offset = quint32(zip.size());
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        append32(zip, 0x04034b50);
        append16(zip, 20);
        append16(zip, 0);
        append16(zip, deflated ? 8 : 0);
        append32(zip, 0);
        append32(zip, crc);
        append32(zip, quint32(packed.size()));
        append32(zip, quint32(data.size()));
        append16(zip, quint16(encoded.size()));
        append16(zip, 0);
        zip.append(encoded);
        zip.append(packed);
        append32(directory, 0x02014b50);
        append16(directory, 20);
        append16(directory, 20);
        append16(directory, 0);
        append16(directory, deflated ? 8 : 0);
        append32(directory, 0);
        append32(directory, crc);
        append32(directory, quint32(packed.size()));
        append32(directory, quint32(data.size()));
        append16(directory, quint16(encoded.size()));
        append16(directory, 0);
        append16(directory, 0);
        append16(directory, 0);
        append16(directory, 0);
        append32(directory, 0);
        append32(directory, offset);
        directory.append(encoded);
    }
    const quint32 start = quint32(zip.size());
    zip.append(directory);
    append32(zip, 0x06054b50);
    append16(zip, 0);
    append16(zip, 0);
    append16(zip, quint16(members.size()));
    append16(zip, quint16(members.size()));
    append32(zip, quint32(directory.size()));
    append32(zip, start);
    append16(zip, 0);
    return zip;
}

template<class T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    const auto run = [](QCoro::Task<T> awaited, std::optional<T>* into) -> QCoro::Task<void> {
        *into = co_await awaited;
    };
    auto waiting = run(std::move(task), &result);
    test::spinUntil([&] { return result.has_value(); });
    return *result;
}

class AudioImportControllerTest : public ::testing::Test
{
protected:
    AudioImportControllerTest()
    {
        test::freshDefaults();
        SecretStore::install(secrets);
        KeychainStore::save(QStringLiteral("AIza-test-key"));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    Made make(const QString& path, bool asMeeting = false)
    {
        return await(
            makeMeeting(path, asMeeting, store, probe, nullptr, QDateTime::currentDateTimeUtc()));
    }

    QTemporaryDir temporary;
    QDir dir { temporary.path() };
    MeetingStore store { temporary.path() + QStringLiteral("/meetings") };
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<ScriptedProbe> probe = std::make_shared<ScriptedProbe>();
};

TEST_F(AudioImportControllerTest, OnlyRegularMediaAndTranscriptFilesCanBeImported)
{
    const QString wav = write(QStringLiteral("talk.WAV"), "RIFF");
    const QString bare = write(QStringLiteral("recording"), "x");
    const QString movie = write(QStringLiteral("clip.xyz"),
        QByteArray::fromHex("000000186674797069736f6d0000020069736f6d69736f32"));
    const QString data = write(QStringLiteral("blob.xyz"), QByteArray::fromHex("00ff10ee42"));
    const QString pages = write(QStringLiteral("notes.pages"), "PK\x03\x04");
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linked = dir.filePath(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(wav, linked));
    const QString linkedFifo = dir.filePath(QStringLiteral("fifo-link.wav"));
    ASSERT_TRUE(QFile::link(fifo, linkedFifo));
    const QString folder = dir.filePath(QStringLiteral("folder.mp3"));
    ASSERT_TRUE(dir.mkpath(folder));

    const std::vector<std::pair<QString, bool>> rows {
        { wav, true },
        { bare, true },
        { movie, true },
        { data, false },
        { pages, false },
        { fifo, false },
        { linked, true },
        { linkedFifo, false },
        { folder, false },
        { QStringLiteral("/dev/null"), false },
        { dir.filePath(QStringLiteral("missing.mp3")), false },
    };
    for (const auto& [path, importable] : rows)
        EXPECT_EQ(canImport(path), importable) << qPrintable(path);
}

TEST_F(AudioImportControllerTest, TextIsDecodedByMarkThenUtf8ThenUtf16ThenWindows1252)
{
    const QString persian = QStringLiteral("سلام دنیا");
    QByteArray utf16le("\xFF\xFE", 2);
    utf16le.append(reinterpret_cast<const char*>(QStringLiteral("Hi").utf16()), 4);
    QByteArray utf16be("\xFE\xFF\x00H\x00i", 6);
    const QByteArray noMark("H\0e\0y\0", 6);
    const std::vector<std::pair<QByteArray, QString>> rows {
        { QByteArray("\xEF\xBB\xBFhello"), QStringLiteral("hello") },
        { utf16le, QStringLiteral("Hi") },
        { utf16be, QStringLiteral("Hi") },
        { persian.toUtf8(), persian },
        { noMark, QStringLiteral("Hey") },
        { QByteArray("caf\xE9 \x93quoted\x94 \x80"),
            QStringLiteral("café \u201Cquoted\u201D \u20AC") },
        // NULs that do not alternate are not UTF-16.
        { QByteArray("a\0\0b", 4), QString::fromLatin1("a\0\0b", 4) },
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(decodeText(bytes), text) << bytes.toHex().constData();
}

TEST_F(AudioImportControllerTest, AWordDocumentGivesItsParagraphs)
{
    const QByteArray body
        = "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>"
          "<w:p><w:r><w:t>Ana: Hello</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\"> there"
          "</w:t></w:r></w:p><w:p><w:r><w:t>Ben: Hi</w:t><w:br/><w:t>again</w:t></w:r></w:p>"
          "</w:body></w:document>";
    for (const bool deflated : { false, true }) {
        const QByteArray zip = zipOf({ { QStringLiteral("[Content_Types].xml"), "<Types/>" },
                                         { QStringLiteral("word/document.xml"), body } },
            deflated);
        EXPECT_EQ(docxText(zip), QStringLiteral("Ana: Hello\t there\nBen: Hi\nagain\n"));
        const QString path = write(QStringLiteral("notes.docx"), zip);
        EXPECT_EQ(readText(path, nullptr), QStringLiteral("Ana: Hello\t there\nBen: Hi\nagain\n"));
    }
    EXPECT_FALSE(docxText(zipOf({ { QStringLiteral("other.xml"), body } }, false)));
    EXPECT_FALSE(docxText(QByteArray("not a zip at all")));
    EXPECT_FALSE(docxText(zipOf({ { QStringLiteral("word/document.xml"), body } }, true).left(60)));
}

TEST_F(AudioImportControllerTest, MakingAMeetingRefusesWithOneSentence)
{
    using Failure = AudioImport::Failure;
    struct Row
    {
        const char* name;
        QString file;
        tl::expected<AudioImport::Probe, Failure> probe;
        bool key;
        bool room;
        std::optional<QString> sentence;
        std::optional<Meeting::Kind> kind;
    };
    const QString m4a = write(QStringLiteral("talk.m4a"), "media");
    const QString mov = write(QStringLiteral("film.mov"), "media");
    const QString text = write(QStringLiteral("call.txt"), "Ana: Hello\nBen: Hi\n");
    const QString empty = write(QStringLiteral("empty.vtt"), "WEBVTT\n\n");
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.srt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(maxTranscriptBytes + 1));
    }
    const AudioImport::Probe minute { 60, false };
    const std::vector<Row> rows {
        { "a transcript needs no key", text, minute, false, true, std::nullopt,
            Meeting::Kind::transcript },
        { "media needs the key", m4a, minute, false, true,
            QStringLiteral("Add your Gemini API key in Settings to transcribe files."), {} },
        { "copy protection names the file", mov, tl::unexpected(Failure::protectedContent()), true,
            true, Failure::protectedContent().message() + QStringLiteral(" (film.mov)"), {} },
        // Several files fail one after another: each sentence says which file it is about.
        { "no sound names the file", m4a, tl::unexpected(Failure::noAudio()), true, true,
            Failure::noAudio().message() + QStringLiteral(" (talk.m4a)"), {} },
        { "an empty file names itself", m4a, tl::unexpected(Failure::empty()), true, true,
            Failure::empty().message() + QStringLiteral(" (talk.m4a)"), {} },
        { "an unreadable file names itself", m4a,
            tl::unexpected(Failure::unreadable(QStringLiteral("m4a"))), true, true,
            Failure::unreadable(QStringLiteral("m4a")).message() + QStringLiteral(" (talk.m4a)"),
            {} },
        { "exactly four hours passes", m4a, AudioImport::Probe { 14400, false }, true, true,
            std::nullopt, Meeting::Kind::recording },
        { "half a second more is too long", m4a, AudioImport::Probe { 14400.5, false }, true, true,
            Failure::tooLong(14400.5).message(), {} },
        { "no room on the disk", m4a, minute, true, false, Failure::diskFull().message(), {} },
        // A decoder with no room to work in fails as on a damaged file.
        { "a full disk is no damaged file", m4a,
            tl::unexpected(Failure::unreadable(QStringLiteral("m4a"))), true, false,
            Failure::diskFull().message(), {} },
        { "600 s is a voice message", m4a, AudioImport::Probe { 600, false }, true, true,
            std::nullopt, Meeting::Kind::voiceMessage },
        { "600.5 s is a recording", m4a, AudioImport::Probe { 600.5, false }, true, true,
            std::nullopt, Meeting::Kind::recording },
        { "a short video is a recording", mov, AudioImport::Probe { 5, true }, true, true,
            std::nullopt, Meeting::Kind::recording },
        { "a transcript without lines", empty, minute, true, true,
            QStringLiteral("There's no transcript in empty.vtt."), {} },
        { "a transcript that is no file", fifo, minute, true, true,
            QStringLiteral("pipe.txt couldn't be read as text."), {} },
        { "a transcript over the cap is refused unread", huge, minute, true, true,
            QStringLiteral("huge.srt is larger than 50 MB, too large for a transcript."), {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.key)
            KeychainStore::save(QStringLiteral("AIza-test-key"));
        else
            KeychainStore::deleteKey(false);
        probe->answer = row.probe;
        probe->room = row.room;
        const Made made = make(row.file);
        if (row.sentence) {
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error(), *row.sentence);
            continue;
        }
        ASSERT_TRUE(made) << qPrintable(made.error());
        EXPECT_EQ(made->kind(), *row.kind);
        EXPECT_EQ(made->status, Meeting::Status::processing());
        EXPECT_EQ(made->sourceName, QFileInfo(row.file).fileName());
        const std::optional<Meeting> saved = store.load(made->id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->kindRaw, made->kindRaw);
        EXPECT_EQ(saved->sourcePath, made->sourcePath);
        if (*row.kind == Meeting::Kind::transcript) {
            EXPECT_FALSE(made->sourcePath);
            EXPECT_EQ(made->transcript.size(), 2u);
        } else {
            EXPECT_EQ(made->sourcePath, row.file);
            EXPECT_EQ(made->hasVideo, row.probe->hasVideo);
            EXPECT_DOUBLE_EQ(made->duration, row.probe->duration);
        }
    }
    // A transcript through the Meetings page's panel is filed as a meeting.
    const Made asMeeting = make(text, true);
    ASSERT_TRUE(asMeeting);
    EXPECT_EQ(asMeeting->kind(), Meeting::Kind::meeting);
    EXPECT_FALSE(probe->probed.contains(text));
}

TEST_F(AudioImportControllerTest, ALongTranscriptKeepsItsFirstLinesAndSaysSo)
{
    const auto lines = [](qsizetype count) {
        QByteArray text;
        for (qsizetype i = 0; i < count; ++i)
            text += "Ana: line " + QByteArray::number(i) + "\n";
        return text;
    };
    const struct
    {
        const char* name;
        qsizetype lines;
        qsizetype kept;
        QString notice;
    } cases[] = {
        { "a three-hour call is whole", 5000, 5000, QString() },
        { "the bound itself is whole", maxTranscriptLines, maxTranscriptLines, QString() },
        { "longer keeps the bound", 10000, maxTranscriptLines,
            QStringLiteral("long.txt has 10,000 lines; only the first 6,000 were imported.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("long.txt"), lines(c.lines));
        const auto notice = std::make_shared<QString>();
        const Made made = await(makeMeeting(
            path, false, store, probe, nullptr, QDateTime::currentDateTimeUtc(), notice));
        ASSERT_TRUE(made) << qPrintable(made.error());
        EXPECT_EQ(qsizetype(made->transcript.size()), c.kept);
        EXPECT_EQ(made->transcript.back().text, QStringLiteral("line %1").arg(c.kept - 1));
        EXPECT_EQ(qsizetype(store.load(made->id)->transcript.size()), c.kept);
        EXPECT_EQ(*notice, c.notice);
    }
}

TEST_F(AudioImportControllerTest, ABatchGoesOldestFirstWithUndatedFilesAhead)
{
    const QDateTime base(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    const std::map<QString, QDateTime> dates {
        { QStringLiteral("c"), base.addSecs(30) },
        { QStringLiteral("a"), base },
        { QStringLiteral("b1"), base.addSecs(10) },
        { QStringLiteral("b2"), base.addSecs(10) },
        { QStringLiteral("undated"), QDateTime() },
    };
    const auto dateOf = [&](const QString& path) { return dates.at(path); };
    EXPECT_EQ(batchOrder({ QStringLiteral("c"), QStringLiteral("b2"), QStringLiteral("a"),
                             QStringLiteral("undated"), QStringLiteral("b1") },
                  dateOf),
        (QStringList { QStringLiteral("undated"), QStringLiteral("a"), QStringLiteral("b2"),
            QStringLiteral("b1"), QStringLiteral("c") }));
    const QString file = write(QStringLiteral("x.txt"), "x");
    EXPECT_TRUE(creationDate(file).isValid());
    EXPECT_FALSE(creationDate(dir.filePath(QStringLiteral("gone.txt"))).isValid());
}

} // namespace
