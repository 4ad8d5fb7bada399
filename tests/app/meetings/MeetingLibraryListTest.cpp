#include "app/meetings/GranolaLibraryImport.h"
#include "app/meetings/MeetingDrops.h"
#include "app/meetings/MeetingsPageModel.h"
#include "app/ui/KeyedListModel.h"
#include "core/foundation/NotificationCenter.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::readyMeeting;
using Filter = MeetingsPageModel::Filter;

// Records the files handed to the import.
class RecordingImport final : public MeetingImportStarter
{
public:
    void importGranola() override { }
    void importTranscripts() override { }
    void openFiles(const QStringList& paths) override { opened.append(paths); }
    QStringList opened;
};

// The page's library over a temporary store, with a fake clock, open dialog and import.
class MeetingLibraryListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        dialogs = std::make_shared<FakeFileDialogs>();
    }

    Meeting seed(const QString& title, int daysAgo, std::optional<QString> folder = {},
        std::optional<QString> calendarTitle = {})
    {
        Meeting meeting = readyMeeting(title, clock.now().addDays(-daysAgo));
        meeting.folder = std::move(folder);
        meeting.calendarTitle = std::move(calendarTitle);
        EXPECT_TRUE(store->save(meeting).has_value());
        return meeting;
    }
    std::unique_ptr<MeetingsPageModel> page()
    {
        MeetingsPageModel::Services services { store, nullptr, &import, &clock,
            UserDefaults::standard(), dialogs, QStringLiteral("Robin Vale") };
        services.importsFolder = dir.filePath(QStringLiteral("imports"));
        auto made = std::make_unique<MeetingsPageModel>(std::move(services));
        EXPECT_TRUE(test::settle(*made));
        return made;
    }
    static QStringList titles(const MeetingsPageModel& model)
    {
        EXPECT_TRUE(test::settle(model));
        QStringList list;
        for (const auto& row : model.rowModel().rows())
            list << row.values.at(0).toString();
        return list;
    }
    // Each chip as its title, with "*" when it is on.
    static QStringList chips(const MeetingsPageModel& model)
    {
        EXPECT_TRUE(test::settle(model));
        QStringList list;
        for (const auto& row : model.chipModel().rows())
            list << row.values.at(0).toString() + (row.values.at(2).toBool() ? "*" : "");
        return list;
    }
    static QString id(const Meeting& meeting) { return meeting.id.toString(QUuid::WithoutBraces); }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) };
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<FakeFileDialogs> dialogs;
    RecordingImport import;
};

TEST_F(MeetingLibraryListTest, ChipsNameSeriesAndFoldersOfTheLibraryOnly)
{
    seed(QStringLiteral("Newest stand-up"), 1, {}, QStringLiteral("  Team Stand-up \n"));
    seed(QStringLiteral("Older stand-up"), 3, QStringLiteral("work"),
        QStringLiteral("team stand-up"));
    seed(QStringLiteral("Lone review"), 2, QStringLiteral(" Clients\t"), QStringLiteral("Review"));
    seed(QStringLiteral("Hiring chat"), 4, QStringLiteral("Work"));
    Meeting voice = readyMeeting(QStringLiteral("Voice"), clock.now());
    voice.setKind(Meeting::Kind::voiceMessage);
    voice.folder = QStringLiteral("Archive");
    store->save(voice);
    Meeting live = readyMeeting(QStringLiteral("Live"), clock.now());
    live.status = Meeting::Status::recording();
    live.calendarTitle = QStringLiteral("Review");
    store->save(live);

    auto model = page();
    // One series for titles that differ in case and spaces, named by the newer meeting; a lone
    // calendar title, a voice message's folder and a live meeting make no chip; folders that
    // differ in case are two.
    EXPECT_EQ(chips(*model), (QStringList { "All*", "Team Stand-up", "Clients", "work", "Work" }));
    EXPECT_TRUE(model->showsChips());

    MeetingStore plain(dir.filePath(QStringLiteral("plain")));
    store = std::make_shared<MeetingStore>(plain.root());
    seed(QStringLiteral("Only one"), 1);
    EXPECT_FALSE(page()->showsChips());
}

TEST_F(MeetingLibraryListTest, ChipsFilterTheListAndTheChipThatIsOnGoesBackToAll)
{
    seed(QStringLiteral("A"), 1, QStringLiteral("Clients"), QStringLiteral("Weekly"));
    seed(QStringLiteral("B"), 2, {}, QStringLiteral("weekly "));
    seed(QStringLiteral("C"), 3, QStringLiteral("Clients"));
    seed(QStringLiteral("D"), 4);
    auto model = page();

    struct Press
    {
        const char* key;
        QStringList titles;
        Filter filter;
    };
    const std::vector<Press> presses {
        { "all", { "A", "B", "C", "D" }, {} },
        { "folder:Clients", { "A", "C" }, { Filter::Case::folder, "Clients" } },
        { "folder:Clients", { "A", "B", "C", "D" }, {} },
        { "series:Weekly", { "A", "B" }, { Filter::Case::series, "Weekly" } },
        { "folder:Clients", { "A", "C" }, { Filter::Case::folder, "Clients" } },
        { "all", { "A", "B", "C", "D" }, {} },
    };
    for (const Press& press : presses) {
        model->selectChip(QString::fromLatin1(press.key));
        EXPECT_EQ(titles(*model), press.titles) << press.key;
        EXPECT_EQ(model->filter(), press.filter) << press.key;
    }
    model->selectChip(QStringLiteral("series:Weekly"));
    EXPECT_EQ(chips(*model), (QStringList { "All", "Weekly*", "Clients" }));
}

TEST_F(MeetingLibraryListTest, MovingTheLastMeetingOutOfTheFolderOnViewShowsEveryMeeting)
{
    const Meeting a = seed(QStringLiteral("A"), 1, QStringLiteral("Clients"));
    const Meeting b = seed(QStringLiteral("B"), 2, QStringLiteral("Clients"));
    const Meeting c = seed(QStringLiteral("C"), 3, QStringLiteral("Hiring"));
    auto model = page();
    EXPECT_EQ(model->moveTargets(id(a)), (QStringList { "Hiring" }));
    EXPECT_EQ(model->folderOf(id(c)), "Hiring");

    model->selectChip(QStringLiteral("folder:Clients"));
    model->moveToFolder(id(a), QStringLiteral("Hiring"));
    EXPECT_EQ(store->load(a.id)->folder, "Hiring");
    // Another meeting stays in it: the filter stays.
    EXPECT_EQ(model->filter(), (Filter { Filter::Case::folder, "Clients" }));
    EXPECT_EQ(titles(*model), (QStringList { "B" }));

    model->takeOutOfFolder(id(b));
    EXPECT_FALSE(store->load(b.id)->folder.has_value());
    EXPECT_EQ(model->filter(), Filter());
    EXPECT_EQ(titles(*model), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(chips(*model), (QStringList { "All*", "Hiring" }));

    // Into the folder on view, or out of a series filter: the filter is kept.
    model->selectChip(QStringLiteral("folder:Hiring"));
    model->moveToFolder(id(b), QStringLiteral("Hiring"));
    EXPECT_EQ(titles(*model), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(model->filter(), (Filter { Filter::Case::folder, "Hiring" }));

    // A record that cannot be read changes nothing.
    store->remove(c.id);
    model->moveToFolder(id(c), QStringLiteral("Clients"));
    EXPECT_FALSE(store->load(c.id).has_value());
}

TEST_F(MeetingLibraryListTest, NewFolderTakesATrimmedNameAndRefusesABlankOne)
{
    const Meeting a = seed(QStringLiteral("A"), 1, QStringLiteral("Old"));
    auto model = page();
    model->selectChip(QStringLiteral("folder:Old"));
    QSignalSpy naming(model.get(), &MeetingsPageModel::namingChanged);

    model->startNaming(id(a));
    EXPECT_EQ(model->namingId(), id(a));
    for (const QString& blank : { QString(), QStringLiteral("   "), QStringLiteral(" \t ") }) {
        EXPECT_FALSE(model->folderNameUsable(blank));
        EXPECT_FALSE(model->createFolder(blank));
        EXPECT_EQ(model->namingId(), id(a)) << "the sheet stays open";
    }
    EXPECT_TRUE(model->createFolder(QStringLiteral("  Clients\t")));
    EXPECT_EQ(store->load(a.id)->folder, "Clients");
    EXPECT_TRUE(model->namingId().isEmpty());
    EXPECT_EQ(naming.count(), 2);
    // The folder on view lost its last meeting.
    EXPECT_EQ(model->filter(), Filter());

    model->startNaming(id(a));
    model->cancelNaming();
    EXPECT_EQ(store->load(a.id)->folder, "Clients");
    EXPECT_FALSE(model->createFolder(QStringLiteral("Later"))) << "no sheet is open";
}

TEST_F(MeetingLibraryListTest, EmptyTextsTellAnEmptyLibraryFromAnEmptySearch)
{
    {
        Meeting voice = readyMeeting(QStringLiteral("Voice"), clock.now());
        voice.setKind(Meeting::Kind::voiceMessage);
        store->save(voice);
        Meeting transcript = readyMeeting(QStringLiteral("Transcript"), clock.now());
        transcript.setKind(Meeting::Kind::transcript);
        store->save(transcript);
        Meeting live = readyMeeting(QStringLiteral("Live"), clock.now());
        live.status = Meeting::Status::recording();
        store->save(live);
        auto model = page();
        EXPECT_FALSE(model->hasMeetings());
        EXPECT_EQ(model->emptyText(), "Your meetings will show up here.");
    }
    const Meeting a = seed(QStringLiteral("Budget review"), 1, QStringLiteral("Clients"));
    seed(QStringLiteral("Design"), 2);
    auto model = page();
    EXPECT_TRUE(model->emptyText().isEmpty());

    struct Case
    {
        const char* chip;
        QString query;
        QStringList titles;
        QString empty;
    };
    const std::vector<Case> cases {
        // Spaces are no words: every meeting of the filter, no snippet.
        { "all", "   ", { "Budget review", "Design" }, "" },
        { "all", "BUDGET revíew", { "Budget review" }, "" },
        { "all", "budget nowhere", {}, "No meeting mentions “budget nowhere”." },
    };
    for (const Case& c : cases) {
        model->selectChip(QString::fromLatin1(c.chip));
        model->setQuery(c.query);
        EXPECT_EQ(titles(*model), c.titles) << c.query.toStdString();
        EXPECT_EQ(model->emptyText(), c.empty) << c.query.toStdString();
    }
    // A folder emptied elsewhere keeps its filter and shows nothing.
    model->setQuery(QString());
    model->selectChip(QStringLiteral("folder:Clients"));
    store->update(a.id, [](Meeting& stored) { stored.folder.reset(); });
    model->meetingChanged(id(a));
    ASSERT_TRUE(test::settle(*model));
    EXPECT_EQ(model->emptyText(), "Nothing here yet.");
    model->setQuery(QStringLiteral("   "));
    EXPECT_EQ(model->emptyText(), "No meeting mentions “   ”.");
}

TEST_F(MeetingLibraryListTest, GranolaImportSavesTheExportAndSaysHowManyItSaved)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
        int meetings;
    };
    const QString notExport = GranolaLibraryImport::failureMessage();
    const std::vector<Case> cases {
        { "header only", "document_title,summary\n", "Imported 0 meetings from Granola.", 0 },
        { "one row", "document_title,summary,notes\nKickoff,Went well,Ask Sam\n",
            "Imported 1 meeting from Granola.", 1 },
        { "two rows",
            "\xEF\xBB\xBF"
            "document_title,summary\nA,one\nB,two\n",
            "Imported 2 meetings from Granola.", 3 },
        { "not an export", "title,summary\nA,B\n", notExport, 3 },
        { "not text", QByteArray("\xFF\xFE\x00\xD8", 4), notExport, 3 },
    };
    auto model = page();
    QSignalSpy imported(model.get(), &MeetingsPageModel::importedChanged);
    for (const Case& c : cases) {
        dialogs->openAnswer = writeFile(QStringLiteral("export.csv"), c.bytes);
        const qsizetype before = imported.count();
        model->importGranola();
        ASSERT_TRUE(test::spinUntil([&] { return imported.count() > before; })) << c.name;
        EXPECT_EQ(model->imported(), c.message) << c.name;
        EXPECT_EQ(model->importFailed(), c.message == notExport) << c.name;
        // The list shows them without waiting for the store's notice.
        ASSERT_TRUE(test::settle(*model));
        EXPECT_EQ(int(model->rowModel().rows().size()), c.meetings) << c.name;
    }
    EXPECT_EQ(imported.count(), int(cases.size()));
    ASSERT_FALSE(dialogs->lastFilters.empty());
    EXPECT_TRUE(dialogs->lastFilters.front().patterns.contains("*.csv"));
    EXPECT_TRUE(titles(*model).contains("Kickoff"));
    for (const Meeting& meeting : store->loadAll()) {
        if (meeting.title == u"Kickoff") {
            EXPECT_EQ(store->loadMyNotes(meeting.id).text(), "Ask Sam");
        }
    }

    // Cancelled: nothing changes.
    dialogs->openAnswer.reset();
    model->importGranola();
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(imported.count(), int(cases.size()));
    EXPECT_EQ(model->imported(), notExport);
}

TEST_F(MeetingLibraryListTest, GranolaImportCountsOnlyTheMeetingsTheStoreTook)
{
    // A store whose folder cannot be made takes nothing.
    const QString blocked = writeFile(QStringLiteral("not-a-folder"), "x");
    const QString path
        = writeFile(QStringLiteral("export.csv"), "document_title,summary\nA,one\nB,two\n");
    EXPECT_EQ(GranolaLibraryImport::run(MeetingStore(blocked), path, clock.now()),
        "Imported 0 meetings from Granola.");
    EXPECT_EQ(
        GranolaLibraryImport::run(*store, path, clock.now()), "Imported 2 meetings from Granola.");
}

TEST_F(MeetingLibraryListTest, AGranolaExportIsReadAndSavedOffTheWindowsThread)
{
    auto model = page();
    QSignalSpy imported(model.get(), &MeetingsPageModel::importedChanged);
    std::vector<QThread*> savedOn;
    const quint64 observer = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingStore::meetingsDidChange),
        [&](const QVariant&) { savedOn.push_back(QThread::currentThread()); });
    dialogs->openAnswer
        = writeFile(QStringLiteral("export.csv"), "document_title,summary\nA,one\nB,two\n");
    model->importGranola();
    ASSERT_TRUE(test::spinUntil([&] { return imported.count() == 1; }));
    NotificationCenter::defaultCenter().remove(observer);
    EXPECT_EQ(model->imported(), "Imported 2 meetings from Granola.");
    ASSERT_FALSE(savedOn.empty());
    for (QThread* thread : savedOn)
        EXPECT_NE(thread, QThread::currentThread()) << "the export was saved on the main thread";
}

TEST_F(MeetingLibraryListTest, AnImportIntoAnEmptyLibrarySwitchesToTheFullListAtOnce)
{
    auto model = page();
    EXPECT_FALSE(model->hasMeetings());
    dialogs->openAnswer
        = writeFile(QStringLiteral("export.csv"), "document_title,summary\nA,one\n");
    model->importGranola();
    ASSERT_TRUE(test::spinUntil([&] { return !model->imported().isEmpty(); }));
    ASSERT_TRUE(test::settle(*model));
    EXPECT_TRUE(model->hasMeetings());
    EXPECT_EQ(titles(*model), (QStringList { "A" }));
}

TEST(MeetingDropsTest, OnlyFilesOnThisComputerAreTakenAndTheOthersAreNamed)
{
    const auto sorted = MeetingDrops::sort({ QUrl::fromLocalFile("/home/robin/call.m4a"),
        QUrl("https://example.com/media/standup.mp3?token=x"), QUrl("sftp://host/notes.txt"),
        QUrl::fromLocalFile("/tmp/b c.wav") });
    EXPECT_EQ(sorted.localPaths, (QStringList { "/home/robin/call.m4a", "/tmp/b c.wav" }));
    EXPECT_EQ(sorted.refusedNames, (QStringList { "standup.mp3", "notes.txt" }));
    EXPECT_EQ(MeetingDrops::refusal({ "standup.mp3" }),
        "“standup.mp3” isn't a file on this computer, so it wasn't imported.");
    EXPECT_EQ(MeetingDrops::refusal({ "a.mp3", "b.mp3" }),
        "“a.mp3”, “b.mp3” aren't files on this computer, so they weren't imported.");
    EXPECT_TRUE(MeetingDrops::refusal({}).isEmpty());
}

TEST(MeetingDropsTest, DroppedDataGetsANameThatStaysInItsFolder)
{
    const QString longStem(300, u'a');
    const QString longPersian(200, QChar(0x0641));
    struct Case
    {
        QString suggested;
        QString mime;
        QString name;
    };
    const std::vector<Case> cases {
        { "call.m4a", "audio/mp4", "call.m4a" },
        { "../../.config/autostart/evil.desktop", "audio/mpeg", "evil.desktop" },
        { "/etc/passwd", "audio/mpeg", "passwd.mp3" },
        { "..", "audio/mpeg", "Dropped media.mp3" },
        { ".", "video/mp4", "Dropped media.mp4" },
        { "", "audio/x-wav", "Dropped media.wav" },
        { "folder/", "application/octet-stream", "Dropped media" },
        { QString("nul") + QChar(0) + "ls.ogg", "audio/ogg", "nulls.ogg" },
        { "recording", "audio/ogg", "recording.oga" },
        { longStem + ".wav", "audio/x-wav", QString(251, u'a') + ".wav" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeetingDrops::safeName(c.suggested, c.mime), c.name) << c.suggested.toStdString();
    }
    const QString cut = MeetingDrops::safeName(longPersian + ".mp3", "audio/mpeg");
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(".mp3"));
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
}

TEST(MeetingDropsTest, CopiesNeverOverwriteOneAnother)
{
    QTemporaryDir dir;
    const QString imports = dir.filePath(QStringLiteral("imports"));
    const auto first = MeetingDrops::copyIntoImports(imports, "one", QStringLiteral("call.wav"));
    const auto second = MeetingDrops::copyIntoImports(imports, "two", QStringLiteral("call.wav"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto& [path, bytes] :
        { std::pair { *first, QByteArray("one") }, std::pair { *second, QByteArray("two") } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        EXPECT_EQ(QFileInfo(path).dir().dirName().size(), 36);
        EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(imports));
    }
    // An imports folder that cannot be made gives no copy.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(MeetingDrops::copyIntoImports(blocker.fileName(), "x", QStringLiteral("a.wav")));
}

TEST_F(MeetingLibraryListTest, DropsImportLocalFilesAndCopiedDataAndNameRemoteOnes)
{
    auto model = page();
    model->dropUrls({ QUrl::fromLocalFile("/home/robin/call.m4a"), QUrl("https://x.org/a.mp3") });
    EXPECT_EQ(import.opened, (QStringList { "/home/robin/call.m4a" }));
    EXPECT_EQ(model->dropNotice(), MeetingDrops::refusal({ "a.mp3" }));
    model->dropUrls({ QUrl::fromLocalFile("/tmp/next.wav") });
    EXPECT_TRUE(model->dropNotice().isEmpty());

    QSignalSpy copied(model.get(), &MeetingsPageModel::dropCopied);
    model->dropData("RIFF", QStringLiteral("audio/x-wav"), QStringLiteral("../memo"));
    ASSERT_TRUE(copied.wait());
    ASSERT_EQ(import.opened.size(), 3);
    const QString path = import.opened.back();
    EXPECT_TRUE(path.startsWith(dir.filePath(QStringLiteral("imports")) + "/"));
    EXPECT_TRUE(path.endsWith("/memo.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "RIFF");
}

} // namespace
} // namespace lumavert
