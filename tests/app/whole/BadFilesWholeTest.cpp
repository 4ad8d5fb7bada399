#include "core/meetings/MeetingStore.h"
#include "fuzz/DocxTextInvariants.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lumavert::test {
namespace {

constexpr qint64 kFourGigabytes = 4LL * 1024 * 1024 * 1024;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A file that claims 4 GB and holds none of it on disk.
bool makeSparse(const QString& path, const QByteArray& start = {})
{
    return writeFile(path, start)
        && ::truncate(QFile::encodeName(path).constData(), kFourGigabytes) == 0;
}

bool isFifo(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

QByteArray garbage(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7919 + 13) % 256));
    return bytes;
}

// How a bad file is put in place and what the user or the log is told of it.
enum class Make { bytes, fifo, sparse, folder, linkToDevZero, missing };

struct BadFile
{
    const char* name;
    Make make;
    QByteArray bytes;
    // A sentence the pill shows, or a line the log carries where nothing can be shown.
    QString told;
};

bool put(const QString& path, const BadFile& file)
{
    switch (file.make) {
    case Make::bytes:
        return writeFile(path, file.bytes);
    case Make::fifo:
        return makeFifo(path);
    case Make::sparse:
        return makeSparse(path, file.bytes);
    case Make::folder:
        return QDir().mkpath(path);
    case Make::linkToDevZero:
        return QDir().mkpath(QFileInfo(path).path())
            && QFile::link(QStringLiteral("/dev/zero"), path);
    case Make::missing:
        return !QFileInfo::exists(path);
    }
    return false;
}

// What is left where a bad file was put: the same thing, untouched.
::testing::AssertionResult untouched(const QString& path, const BadFile& file)
{
    const QFileInfo info(path);
    bool same = false;
    switch (file.make) {
    case Make::bytes:
        same = readFile(path) == file.bytes;
        break;
    case Make::fifo:
        same = isFifo(path);
        break;
    case Make::sparse:
        same = info.size() == kFourGigabytes;
        break;
    case Make::folder:
        same = info.isDir();
        break;
    case Make::linkToDevZero:
        same = info.isSymLink();
        break;
    case Make::missing:
        same = !info.exists();
        break;
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file.name << " was changed";
}

QByteArray recordBytes(const Meeting& meeting)
{
    return *MeetingJson::toBytes(meeting);
}

QByteArray withMember(const QByteArray& record, const QString& key, const QJsonValue& value)
{
    QJsonObject object = QJsonDocument::fromJson(record).object();
    object.insert(key, value);
    return QJsonDocument(object).toJson();
}

class BadFilesWholeTest : public AccessibleWholeAppTest
{
protected:
    QString meetingsRoot() const { return m_home->dataRoot() + QStringLiteral("/meetings"); }

    // One more dictation on the running application, into an emptied entry.
    void expectStillDictates(LumavertProcess& app)
    {
        ASSERT_EQ(m_field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
        ASSERT_TRUE(activate(*m_field));
        answerWith(kSpoken, 2);
        const qsizetype from = app.log().size();
        ASSERT_TRUE(speak(app));
        EXPECT_EQ(waitForEnd(app, from), QStringLiteral("done(inserted)"))
            << app.log().mid(from).toStdString();
        EXPECT_EQ(fieldText(), kSpoken);
    }

    static void screenshot(const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        runProgram(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"), shots + QLatin1Char('/') + name });
    }
};

// The meetings folder and the skills folder as a crash, a disk fault, a copied folder or a
// hostile program could leave them, read at launch: each damaged record is named in the log
// and left as it is, the meeting a copied record names is neither replaced nor removed, the
// sound record is listed, the sound skill reaches the agent beside files that are no skill, and
// dictation goes on.
TEST_F(BadFilesWholeTest, DamagedRecordsAndSkillsAtLaunchAreLeftAndTheRestWorks)
{
    const MeetingStore store(meetingsRoot());
    Meeting kept(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-3600), true);
    kept.setKind(Meeting::Kind::recording);
    kept.title = QStringLiteral("Planning call");
    kept.titleIsUser = true;
    kept.duration = 900;
    kept.status = Meeting::Status::ready();
    kept.transcript = { { QStringLiteral("Ana"), QStringLiteral("We ship on Friday."), 0.0 } };
    ASSERT_TRUE(store.save(kept).has_value());
    const QByteArray keptBytes = readFile(store.fileURL(kept.id, QStringLiteral("meeting.json")));

    const QByteArray sound = recordBytes(kept);
    const BadFile records[] = {
        { "truncated", Make::bytes, sound.left(sound.size() / 2), QStringLiteral("does not read") },
        { "notAnObject", Make::bytes, "[1, 2, 3]",
            QStringLiteral("does not read (not an object)") },
        { "titleANumber", Make::bytes, withMember(sound, QStringLiteral("title"), 5),
            QStringLiteral("does not read (title: ") },
        { "idNoUuid", Make::bytes, withMember(sound, QStringLiteral("id"), QStringLiteral("../..")),
            QStringLiteral("does not read (id: ") },
        { "binary", Make::bytes, garbage(5000), QStringLiteral("does not read") },
        { "nestedDeep", Make::bytes, QByteArray(100000, '['), QStringLiteral("does not read") },
        { "empty", Make::bytes, QByteArray(), QStringLiteral("does not read") },
        { "fifo", Make::fifo, {}, QStringLiteral("does not read (not a regular file)") },
        { "folder", Make::folder, {}, QStringLiteral("does not read (not a regular file)") },
        { "linkToDevZero", Make::linkToDevZero, {},
            QStringLiteral("does not read (not a regular file)") },
        { "sparse4GB", Make::sparse, "{\"id\": \"", QStringLiteral("does not read (larger than") },
    };
    QStringList folders;
    for (const BadFile& record : records) {
        const QUuid id = QUuid::createUuid();
        folders << store.folderURL(id);
        ASSERT_TRUE(put(store.fileURL(id, QStringLiteral("meeting.json")), record)) << record.name;
    }
    // A copy of the kept record in a folder of its own, marked as the demo the launch clears.
    Meeting impostor = kept;
    impostor.title = QStringLiteral("Impostor");
    impostor.isDemo = true;
    const QUuid impostorFolder = QUuid::createUuid();
    ASSERT_TRUE(writeFile(
        store.fileURL(impostorFolder, QStringLiteral("meeting.json")), recordBytes(impostor)));

    const QString skills = m_home->dataRoot() + QStringLiteral("/Skills");
    const QString marker = QStringLiteral("Sign every answer with the word Heliotrope.");
    ASSERT_TRUE(writeFile(skills + QStringLiteral("/sound.md"),
        (QStringLiteral("---\nname: Sound skill\n---\n") + marker).toUtf8()));
    const BadFile skillFiles[] = {
        { "fifo.md", Make::fifo, {}, {} },
        { "sparse.md", Make::sparse, "# Huge\n\nSay Sparse.", {} },
        { "latin1.md", Make::bytes, "# Caf\xe9\n\nSay Latin.", {} },
        { "binary.md", Make::bytes, garbage(3000), {} },
        { "empty.md", Make::bytes, QByteArray(), {} },
        { "folder/SKILL.md", Make::fifo, {}, {} },
        { "zero.md", Make::linkToDevZero, {}, {} },
    };
    for (const BadFile& file : skillFiles)
        ASSERT_TRUE(put(skills + u'/' + QString::fromLatin1(file.name), file)) << file.name;
    m_home->set(QStringLiteral("skillsEnabled"),
        QStringList { QStringLiteral("added.sound"), QStringLiteral("added.fifo"),
            QStringLiteral("added.sparse"), QStringLiteral("added.zero") });

    auto app = launch();
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://transcribe")));
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("Recording, Planning call"), 20000))
        << app->log().toStdString();
    for (int i = 0; i < int(std::size(records)); ++i) {
        const QString line = QStringLiteral("meeting store: the record in ")
            + QFileInfo(folders[i]).fileName() + u' ' + records[i].told;
        EXPECT_TRUE(app->waitForLog(line, 10000)) << records[i].name;
        EXPECT_EQ(app->log().count(QFileInfo(folders[i]).fileName() + QStringLiteral(" does")), 1)
            << records[i].name << ": said once";
    }

    // The skills are read for the agent's request: only the sound one arrives.
    const QByteArray agentModel
        = QByteArrayLiteral("/v1beta/models/gemini-3.5-flash:generateContent");
    answerWith(QStringLiteral("What does this window say?"));
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "content",
            QJsonObject { { "parts",
                QJsonArray { QJsonObject { { "text",
                    "<answer from=\"screen\">It is an empty text entry.</answer>" } } } } } } };
    m_server->enqueue(agentModel,
        FakeGeminiServer::Answer::json(200,
            QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
                .toJson(QJsonDocument::Compact)));
    qsizetype from = app->log().size();
    ASSERT_TRUE(speakToTheAgent(*app));
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(agentModel).isEmpty(); }, 30000))
        << app->log().mid(from).toStdString();
    const QByteArray body = m_server->requests(agentModel).first().body;
    EXPECT_TRUE(body.contains(marker.toUtf8())) << body.left(4000).toStdString();
    for (const char* word : { "Say Sparse", "Say Latin" })
        EXPECT_FALSE(body.contains(word)) << word;
    EXPECT_TRUE(waitForEnd(*app, from).has_value()) << app->log().mid(from).toStdString();
    spinUntil([] { return false; }, 1500);

    expectStillDictates(*app);
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().right(4000).toStdString();

    // The meeting the copy named is whole; the copy went as the demo it claimed to be.
    EXPECT_EQ(readFile(store.fileURL(kept.id, QStringLiteral("meeting.json"))), keptBytes);
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(impostorFolder)));
    for (int i = 0; i < int(std::size(records)); ++i)
        EXPECT_TRUE(untouched(folders[i] + QStringLiteral("/meeting.json"), records[i]));
    for (const BadFile& file : skillFiles)
        EXPECT_TRUE(untouched(skills + u'/' + QString::fromLatin1(file.name), file));
}

// Files no recording or transcript should be, handed over by a second launch all at once: each
// is named to the user in the pill, none becomes a record, none is changed, nothing waits on a
// pipe or reads gigabytes, and dictation goes on.
TEST_F(BadFilesWholeTest, BadFilesHandedToASecondLaunchAreToldAndTheAppKeepsWorking)
{
    const QByteArray zip = fuzz::zipOf("song.mp3", garbage(20000), true);
    // More body than the reader takes from a Word document, in a few kilobytes of file.
    const QByteArray bomb
        = fuzz::zipOf("word/document.xml", QByteArray(60 * 1024 * 1024, ' '), true);
    const QString refused = QStringLiteral("Lumavert can't open 4 of these files");
    const BadFile files[] = {
        { "zip.mp3", Make::bytes, zip, QStringLiteral("Lumavert can't read this .mp3 file.") },
        { "empty.mp3", Make::bytes, QByteArray(),
            QStringLiteral("This file is empty. (empty.mp3)") },
        { "sparse.wav", Make::sparse, {}, QStringLiteral("Lumavert can't read this .wav file.") },
        { "sparse.txt", Make::sparse, {},
            QStringLiteral("sparse.txt is larger than 50 MB, too large for a transcript.") },
        { "binary.srt", Make::bytes, garbage(4000),
            QStringLiteral("There's no transcript in binary.srt.") },
        { "text.docx", Make::bytes, "Ana: this is no Word document",
            QStringLiteral("text.docx couldn't be read as text.") },
        { "bomb.docx", Make::bytes, bomb, QStringLiteral("bomb.docx couldn't be read as text.") },
        { "pipe.mp3", Make::fifo, {}, refused },
        { "pipe.txt", Make::fifo, {}, refused },
        { "gone.mp3", Make::missing, {}, refused },
        { "folder.mp3", Make::folder, {}, {} },
    };
    const QString folder = m_home->root() + QStringLiteral("/in");
    QStringList arguments;
    for (const BadFile& file : files) {
        const QString path = folder + u'/' + QString::fromLatin1(file.name);
        ASSERT_TRUE(put(path, file)) << file.name;
        arguments << path;
    }
    // As a file manager hands a file over: by its URL.
    arguments << QUrl::fromLocalFile(folder + QStringLiteral("/pipe.txt")).toString();

    auto app = launch();
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    {
        LumavertProcess second(*m_home, arguments);
        ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 30000));
        EXPECT_TRUE(second.exitedCleanly()) << second.log().toStdString();
    }

    // The pill shows one sentence after another: every one is seen while it shows.
    QSet<QString> waiting;
    for (const BadFile& file : files)
        if (!file.told.isEmpty())
            waiting.insert(file.told);
    const int messages = int(waiting.size());
    spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk())
                for (auto it = waiting.begin(); it != waiting.end();)
                    it = node.name.contains(*it) ? waiting.erase(it) : std::next(it);
            if (waiting.size() == messages - 1)
                screenshot(QStringLiteral("bad-files-pill.png"));
            return waiting.isEmpty() || !app->isRunning();
        },
        (messages + 4) * 6000);
    EXPECT_TRUE(waiting.isEmpty())
        << QStringList(waiting.begin(), waiting.end()).join(QStringLiteral(" | ")).toStdString()
        << app->log().right(4000).toStdString();
    ASSERT_TRUE(app->isRunning()) << app->log().right(4000).toStdString();

    // A notes-app export chosen in the Meetings page's dialog that claims 4 GB: refused by its
    // size and told on the page.
    const QString csv = folder + QStringLiteral("/granola.csv");
    ASSERT_TRUE(makeSparse(csv, "document_title,notes\n"));
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://meetings")));
    const auto importButton = tree.waitForShown(QStringLiteral("Import"), 20000);
    ASSERT_TRUE(importButton) << app->log().toStdString();
    ASSERT_TRUE(tree.click(*importButton)) << importButton->describe().toStdString();
    const auto granola = tree.waitForShown(QStringLiteral("Granola export (CSV)…"), 10000);
    ASSERT_TRUE(granola) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*granola)) << granola->describe().toStdString();
    const QString dialog
        = dialogWindow(QStringLiteral("Choose the CSV file Granola exported."), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "no open dialog showed" << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog }));
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), csv }));
    ASSERT_TRUE(
        runProgram(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") }));
    EXPECT_TRUE(tree.waitForShown(
        QStringLiteral(
            "That file isn't a Granola export. In Granola, export your meetings as CSV."),
        20000))
        << app->log().right(4000).toStdString();
    screenshot(QStringLiteral("bad-files-granola.png"));
    EXPECT_EQ(QFileInfo(csv).size(), kFourGigabytes);

    EXPECT_TRUE(MeetingStore(meetingsRoot()).loadAll().empty());
    expectStillDictates(*app);
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().right(4000).toStdString();
    for (const BadFile& file : files)
        EXPECT_TRUE(untouched(folder + u'/' + QString::fromLatin1(file.name), file));
}

} // namespace
} // namespace lumavert::test
