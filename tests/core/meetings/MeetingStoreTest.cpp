#include "core/meetings/MeetingStore.h"

#include "core/foundation/NotificationCenter.h"
#include "core/meetings/MeetingActivity.h"
#include "core/meetings/MeetingAskThread.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lumavert;

namespace {

QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, 4), QTime(hour, minute), Qt::UTC);
}

QString upper(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the store's notifications of one name, with the identifiers they carried.
class Posts
{
public:
    explicit Posts(const char* name)
    {
        m_id = NotificationCenter::defaultCenter().observe(QString::fromLatin1(name),
            [this](const QVariant& object) { m_ids.append(object.value<QUuid>()); });
    }
    ~Posts() { NotificationCenter::defaultCenter().remove(m_id); }
    const QList<QUuid>& ids() const { return m_ids; }

private:
    NotificationCenter::ObserverId m_id = 0;
    QList<QUuid> m_ids;
};

class MeetingStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString root = dir.path() + QStringLiteral("/data/meetings");
    MeetingStore store { root };

    Meeting meeting(const QDateTime& start = at(9))
    {
        Meeting m(QUuid::createUuid(), start, true);
        m.title = QStringLiteral("Sync");
        return m;
    }
    Meeting saved(const QDateTime& start = at(9))
    {
        Meeting m = meeting(start);
        EXPECT_TRUE(store.save(m).has_value());
        return m;
    }
};

} // namespace

TEST_F(MeetingStoreTest, FirstSaveMakesPrivateFoldersAndAnAtomicFile)
{
    EXPECT_TRUE(store.loadAll().empty());
    Posts posts(MeetingStore::meetingsDidChange);
    Meeting m = meeting();
    auto path = store.save(m);
    ASSERT_TRUE(path.has_value()) << path.error().toStdString();
    EXPECT_EQ(*path, root + u'/' + upper(m.id) + QStringLiteral("/meeting.json"));
    EXPECT_EQ(modeOf(root), 0700);
    EXPECT_EQ(modeOf(store.folderURL(m.id)), 0700);
    EXPECT_EQ(modeOf(*path), 0600);
    EXPECT_EQ(posts.ids(), QList<QUuid> { m.id });
    EXPECT_EQ(store.load(m.id), m);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(store.folderURL(m.id))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "meeting.json" });
}

TEST_F(MeetingStoreTest, LoadAllListsReadableRecordsNewestFirst)
{
    const Meeting early = saved(at(8));
    const Meeting late = saved(at(11));
    const Meeting twinA = saved(at(10));
    const Meeting twinB = saved(at(10));

    // Entries that are no meeting, or no readable one, are skipped.
    ASSERT_TRUE(writeFile(root + "/notes.txt", "x"));
    QDir().mkpath(root + "/not-a-uuid");
    QDir().mkpath(root + "/{" + upper(QUuid::createUuid()) + "}");
    const QUuid lower = QUuid::createUuid();
    ASSERT_TRUE(writeFile(root + u'/' + lower.toString(QUuid::WithoutBraces) + "/meeting.json",
        *MeetingJson::toBytes(Meeting(lower, at(12), false))));
    const QUuid empty = QUuid::createUuid();
    QDir().mkpath(root + u'/' + upper(empty));
    const QUuid broken = QUuid::createUuid();
    ASSERT_TRUE(writeFile(root + u'/' + upper(broken) + "/meeting.json", "{\"id\": \"x\"}"));
    // A temporary left by a killed writer sits beside a good file.
    ASSERT_TRUE(writeFile(store.folderURL(early.id) + "/meeting.json.aBc123", "{\"half\":"));

    const std::vector<Meeting> all = store.loadAll();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], late);
    EXPECT_EQ(all[3], early);
    EXPECT_TRUE((all[1] == twinA && all[2] == twinB) || (all[1] == twinB && all[2] == twinA));

    EXPECT_FALSE(store.load(empty));
    EXPECT_FALSE(store.load(broken));
}

TEST_F(MeetingStoreTest, AFifoOrALinkInPlaceOfTheRecordIsNeitherReadNorFollowed)
{
    const Meeting fifo = saved();
    const QString fifoPath = store.fileURL(fifo.id, "meeting.json");
    QFile::remove(fifoPath);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPath).constData(), 0600), 0);
    EXPECT_FALSE(store.load(fifo.id)); // would block for ever if opened
    EXPECT_EQ(store.loadAll().size(), 0u);

    // A link in place of the record is not written through.
    const Meeting linked = saved();
    const QString outside = dir.path() + "/outside.txt";
    ASSERT_TRUE(writeFile(outside, "mine"));
    const QString linkedPath = store.fileURL(linked.id, "meeting.json");
    QFile::remove(linkedPath);
    ASSERT_TRUE(QFile::link(outside, linkedPath));
    EXPECT_FALSE(store.save(linked).has_value());
    EXPECT_EQ(readBytes(outside), "mine");

    // Nor is one read through, even when it names a record that reads.
    const Meeting elsewhere = saved();
    const QString copy = dir.path() + "/copy.json";
    ASSERT_TRUE(QFile::copy(store.fileURL(elsewhere.id, "meeting.json"), copy));
    ASSERT_TRUE(writeFile(outside, readBytes(copy)));
    EXPECT_FALSE(store.load(linked.id));
    EXPECT_EQ(store.loadAll().size(), 1u);
    const MeetingAskThread thread {
        { { QUuid::createUuid(), "Q", "A", QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC) } }
    };
    thread.save(elsewhere.id, store);
    const QString asks = store.fileURL(elsewhere.id, "asks.json");
    ASSERT_EQ(MeetingAskThread::load(elsewhere.id, store), thread);
    ASSERT_TRUE(QFile::link(asks, store.fileURL(linked.id, "asks.json")));
    EXPECT_TRUE(MeetingAskThread::load(linked.id, store).isEmpty());
    ASSERT_TRUE(QFile::link(copy, store.fileURL(linked.id, "mic.raw")));
    EXPECT_TRUE(MeetingCapture::readSamples(store.fileURL(linked.id, "mic.raw"), 0, 10).empty());
    EXPECT_EQ(MeetingCapture::readSamples(copy, 0, 10).size(), 10u);
}

// A record copied into another folder, or written there to stand for another meeting: read as
// its own folder's, so neither a save nor a removal of it reaches the meeting it names.
TEST_F(MeetingStoreTest, ARecordNamingAnotherMeetingIsReadAsItsFoldersOwn)
{
    const Meeting kept = saved(at(9));
    const QByteArray keptBytes = readBytes(store.fileURL(kept.id, "meeting.json"));
    Meeting impostor = kept;
    impostor.title = QStringLiteral("Impostor");
    impostor.isDemo = true;
    const QUuid folder = QUuid::createUuid();
    ASSERT_TRUE(writeFile(store.fileURL(folder, "meeting.json"), *MeetingJson::toBytes(impostor)));

    test::LogLines log;
    const auto read = store.load(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, folder);
    EXPECT_EQ(read->title, QStringLiteral("Impostor"));
    const std::vector<Meeting> all = store.loadAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0].id, all[1].id);

    ASSERT_TRUE(store.update(folder, [](Meeting& m) { m.title = QStringLiteral("Changed"); }));
    EXPECT_EQ(readBytes(store.fileURL(kept.id, "meeting.json")), keptBytes);
    EXPECT_EQ(store.load(folder)->title, QStringLiteral("Changed"));
    // As the launch's clean-up of demos does.
    for (const Meeting& meeting : store.loadAll())
        if (meeting.isDemo.value_or(false))
            store.remove(meeting.id);
    EXPECT_EQ(store.load(kept.id), kept);
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(folder)));
    EXPECT_EQ(log.lines().filter(QStringLiteral("names ") + upper(kept.id)).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

// Records that do not read are named in the log, once each however often the lists load; one
// that claims gigabytes is refused by its size before any of it is read.
TEST_F(MeetingStoreTest, AnUnreadableRecordIsLoggedOnceAndAHugeOneIsNotRead)
{
    const Meeting kept = saved(at(9));
    const QUuid huge = QUuid::createUuid();
    ASSERT_TRUE(writeFile(store.fileURL(huge, "meeting.json"), "{"));
    ASSERT_EQ(::truncate(QFile::encodeName(store.fileURL(huge, "meeting.json")).constData(),
                  4LL * 1024 * 1024 * 1024),
        0);
    const QUuid broken = QUuid::createUuid();
    ASSERT_TRUE(writeFile(store.fileURL(broken, "meeting.json"), "{\"id\": 5}"));
    // A folder without a record is not worth a line: a save may be on its way.
    QDir().mkpath(store.folderURL(QUuid::createUuid()));

    test::LogLines log;
    for (int i = 0; i < 3; ++i) {
        const std::vector<Meeting> all = store.loadAll();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all.front(), kept);
    }
    const QStringList lines = log.lines().filter(QStringLiteral("does not read"));
    ASSERT_EQ(lines.size(), 2) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(
        lines.filter(upper(huge) + QStringLiteral(" does not read (larger than 64 MB)")).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(upper(broken)).size(), 1);
    EXPECT_EQ(QFileInfo(store.fileURL(huge, "meeting.json")).size(), 4LL * 1024 * 1024 * 1024);
}

TEST_F(MeetingStoreTest, UpdateChangesUnderTheLockAndSkipsUnreadableRecords)
{
    Posts posts(MeetingStore::meetingsDidChange);
    const Meeting m = saved();
    bool saved = false;
    auto changed = store.update(
        m.id, [](Meeting& r) { r.status = Meeting::Status::ready(); }, &saved);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(saved);
    EXPECT_EQ(changed->status, Meeting::Status::ready());
    EXPECT_EQ(store.load(m.id)->status, Meeting::Status::ready());
    EXPECT_EQ(posts.ids(), (QList<QUuid> { m.id, m.id }));

    // Missing, empty and undecodable records: the change is never called, nothing posted.
    const QUuid broken = QUuid::createUuid();
    ASSERT_TRUE(writeFile(store.fileURL(broken, "meeting.json"), "{}"));
    for (const QUuid& id : { QUuid::createUuid(), broken }) {
        bool called = false;
        EXPECT_FALSE(store.update(
            id, [&called](Meeting&) { called = true; }, &saved));
        EXPECT_FALSE(called);
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(posts.ids().size(), 2);
    EXPECT_EQ(readBytes(store.fileURL(broken, "meeting.json")), "{}");
}

TEST_F(MeetingStoreTest, UpdateThatChangesTheIdentifierWritesTheNewFolder)
{
    const Meeting m = saved();
    const QByteArray before = readBytes(store.fileURL(m.id, "meeting.json"));
    const QUuid other = QUuid::createUuid();
    auto changed = store.update(m.id, [other](Meeting& r) { r.id = other; });
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->id, other);
    EXPECT_EQ(store.load(other)->id, other);
    EXPECT_EQ(readBytes(store.fileURL(m.id, "meeting.json")), before);
}

TEST_F(MeetingStoreTest, UpdateThatCannotSaveReturnsTheChangeAndSaysSo)
{
    struct Case
    {
        const char* name;
        bool readOnlyFolder; // otherwise a full disk
    };
    for (const Case& c : { Case { "read-only folder", true }, Case { "full disk", false } }) {
        if (c.readOnlyFolder && ::geteuid() == 0)
            continue; // permissions do not hold for root; the full disk stands in
        const Meeting m = saved();
        const QString path = store.fileURL(m.id, "meeting.json");
        const QByteArray before = readBytes(path);
        Posts posts(MeetingStore::meetingsDidChange);
        test::LogLines log;

        rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        if (c.readOnlyFolder) {
            ASSERT_TRUE(QFile::setPermissions(
                store.folderURL(m.id), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            rlimit full = previous;
            full.rlim_cur = 0; // any write that grows a file fails as on a full disk
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        }
        bool saved = true;
        auto changed = store.update(
            m.id, [](Meeting& r) { r.title = QStringLiteral("Renamed"); }, &saved);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
        QFile::setPermissions(store.folderURL(m.id),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        ASSERT_TRUE(changed) << c.name;
        EXPECT_EQ(changed->title, "Renamed") << c.name;
        EXPECT_FALSE(saved) << c.name;
        EXPECT_TRUE(posts.ids().isEmpty()) << c.name;
        EXPECT_EQ(readBytes(path), before) << c.name;
        EXPECT_EQ(log.lines().filter("was not saved").size(), 1) << c.name;
        EXPECT_EQ(QDir(store.folderURL(m.id)).entryList(QDir::Files | QDir::Hidden),
            QStringList { "meeting.json" })
            << c.name;
    }
}

TEST_F(MeetingStoreTest, NestedUpdateIsRefusedInsteadOfDeadlocking)
{
    const Meeting m = saved();
    const Meeting other = saved();
    test::LogLines log;
    std::optional<std::optional<Meeting>> inner;
    auto outer = store.update(m.id, [&](Meeting& r) {
        r.title = "outer";
        inner = store.update(other.id, [](Meeting& o) { o.title = "inner"; });
    });
    ASSERT_TRUE(outer);
    ASSERT_TRUE(inner);
    EXPECT_FALSE(*inner);
    EXPECT_EQ(store.load(m.id)->title, "outer");
    EXPECT_EQ(store.load(other.id)->title, "Sync");
    EXPECT_EQ(log.lines().filter("from inside another update").size(), 1);

    // An observer of the save inside an update is on the same thread, under the same lock.
    std::optional<Meeting> fromObserver = Meeting();
    const auto observer = NotificationCenter::defaultCenter().observe(
        MeetingStore::meetingsDidChange, [&](const QVariant&) {
            fromObserver = store.update(other.id, [](Meeting& o) { o.title = "observer"; });
        });
    EXPECT_TRUE(store.update(m.id, [](Meeting& r) { r.title = "again"; }));
    NotificationCenter::defaultCenter().remove(observer);
    EXPECT_FALSE(fromObserver);
    // The lock was released: a later update goes through.
    EXPECT_TRUE(store.update(other.id, [](Meeting& o) { o.title = "later"; }));
}

TEST_F(MeetingStoreTest, UpdatesFromManyThreadsAreSerialized)
{
    Meeting m = meeting();
    m.pieceCount = 0;
    ASSERT_TRUE(store.save(m));
    MeetingStore otherStore(root); // the lock is the process's, not the store value's
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        const MeetingStore& s = t % 2 ? store : otherStore;
        threads.emplace_back(QThread::create([&s, id = m.id] {
            for (int i = 0; i < 25; ++i)
                s.update(id, [](Meeting& r) { r.pieceCount = *r.pieceCount + 1; });
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();
    EXPECT_EQ(store.load(m.id)->pieceCount, 100);
}

TEST_F(MeetingStoreTest, ADeleteDuringAnUpdateWaitsAndTheRecordStaysGone)
{
    const Meeting m = saved();
    std::atomic<bool> changing = false;
    std::atomic<bool> release = false;
    std::atomic<bool> removed = false;
    std::unique_ptr<QThread> updater(QThread::create([&] {
        store.update(m.id, [&](Meeting& r) {
            changing = true;
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            r.title = QStringLiteral("changed");
        });
    }));
    updater->start();
    ASSERT_TRUE(test::spinUntil([&] { return changing.load(); }));
    std::unique_ptr<QThread> remover(QThread::create([&] {
        store.remove(m.id);
        removed = true;
    }));
    remover->start();
    // Time for a delete that does not wait to go through; it must not.
    test::spinUntil([] { return false; }, 200);
    EXPECT_FALSE(removed.load()) << "the delete ran in the middle of an update";
    release = true;
    updater->wait();
    remover->wait();
    EXPECT_FALSE(store.load(m.id).has_value()) << "the update wrote the deleted record back";
    EXPECT_FALSE(QFileInfo::exists(store.fileURL(m.id, "meeting.json")));

    // From inside a change function a delete goes through instead of waiting on itself.
    const Meeting other = saved();
    EXPECT_TRUE(store.update(other.id, [&](Meeting&) { store.remove(other.id); }).has_value());
}

TEST_F(MeetingStoreTest, DeletePostsAlsoForAMissingFolder)
{
    const Meeting m = saved();
    ASSERT_TRUE(writeFile(store.fileURL(m.id, "mic.raw"), "pcm"));
    Posts posts(MeetingStore::meetingsDidChange);
    store.remove(m.id);
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(m.id)));
    const QUuid never = QUuid::createUuid();
    store.remove(never);
    EXPECT_EQ(posts.ids(), (QList<QUuid> { m.id, never }));
}

TEST_F(MeetingStoreTest, PiecesAndCuts)
{
    Posts posts(MeetingStore::meetingPieceDidChange);
    const QUuid homeless = QUuid::createUuid();
    EXPECT_FALSE(store.savePiece({ 0, 0, 420, { { "You", "Hi", 1.0 } }, std::nullopt }, homeless));
    store.saveCuts({ 16000 }, homeless);
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(homeless)));
    EXPECT_EQ(posts.ids(), QList<QUuid> { homeless });

    const Meeting m = saved();
    store.saveCuts({ 6720000, 13440000, 20160000 }, m.id);
    EXPECT_EQ(readBytes(store.cutsURL(m.id)), "{\"ends\":[6720000,13440000,20160000]}");
    const MeetingPiece p0 { 0, 0, 420,
        { { "You", "Hi", 1.5 }, { "Speaker 1", "Yo", std::nullopt } }, true };
    const MeetingPiece p2 { 2, 840, 420, {}, std::nullopt };
    const MeetingPiece p3 { 3, 1260, 10, {}, std::nullopt };
    for (const MeetingPiece& p : { p0, p2, p3 })
        EXPECT_TRUE(store.savePiece(p, m.id));
    EXPECT_EQ(modeOf(store.pieceJSONURL(m.id, 0)), 0600);
    EXPECT_EQ(store.loadPiece(m.id, 0), p0);
    EXPECT_FALSE(store.loadPiece(m.id, 1));
    EXPECT_EQ(store.loadPieces(m.id), (std::vector<MeetingPiece> { p0, p2 }));
    // A piece that cannot be encoded is dropped; the notification still goes out.
    EXPECT_FALSE(store.savePiece({ 1, std::nan(""), 1, {}, std::nullopt }, m.id));
    EXPECT_FALSE(QFileInfo::exists(store.pieceJSONURL(m.id, 1)));
    // A write that fails is told, so that the pipeline can try the piece again.
    ASSERT_TRUE(QDir().mkpath(store.pieceJSONURL(m.id, 4)));
    EXPECT_FALSE(store.savePiece({ 4, 1680, 10, {}, std::nullopt }, m.id));
    EXPECT_EQ(posts.ids().size(), 6);

    // Unreadable cuts read as none, and so as no pieces.
    for (const QByteArray& bad :
        { QByteArray("{}"), QByteArray("{\"ends\":[1.5]}"), QByteArray("[1]") }) {
        ASSERT_TRUE(writeFile(store.cutsURL(m.id), bad));
        EXPECT_TRUE(store.loadCuts(m.id).empty()) << bad.constData();
        EXPECT_TRUE(store.loadPieces(m.id).empty()) << bad.constData();
    }
}

TEST_F(MeetingStoreTest, SideFilesReadAbsentOrEmptyWhenMissingOrBroken)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(store.loadMyNotes(id), MyNotes {});
    EXPECT_FALSE(store.roster(id));
    EXPECT_FALSE(store.loadWaveform(id));
    EXPECT_TRUE(store.loadCuts(id).empty());

    // The writers that may make the folder do.
    const MyNotes notes { { { "first", 61.5 }, { "second", std::nullopt } } };
    store.saveMyNotes(notes, id);
    EXPECT_EQ(store.loadMyNotes(id), notes);
    const MeetingRoster roster { "Zoom", { "Ann", "Bo" }, "Ann",
        { { 1.5, { "Ann" } }, { 3, {} } } };
    store.saveRoster(roster, id);
    EXPECT_EQ(store.roster(id), roster);
    store.saveWaveform({}, id);
    EXPECT_EQ(store.loadWaveform(id), std::vector<float> {});
    store.saveWaveform({ 0.25f, 1.0f }, id);
    EXPECT_EQ(store.loadWaveform(id), (std::vector<float> { 0.25f, 1.0f }));
    EXPECT_EQ(modeOf(store.folderURL(id)), 0700);
    EXPECT_EQ(modeOf(store.fileURL(id, "roster.json")), 0600);

    // A level that is not finite drops the whole save.
    store.saveWaveform({ 0.5f, std::numeric_limits<float>::infinity() }, id);
    EXPECT_EQ(store.loadWaveform(id), (std::vector<float> { 0.25f, 1.0f }));

    for (const char* name : { "my-notes.json", "roster.json", "waveform.json" })
        ASSERT_TRUE(writeFile(store.fileURL(id, name), "{\"lines\":[{\"at\":1}],\"app\":1, "));
    EXPECT_EQ(store.loadMyNotes(id), MyNotes {});
    EXPECT_FALSE(store.roster(id));
    EXPECT_FALSE(store.loadWaveform(id));
    ASSERT_TRUE(writeFile(store.fileURL(id, "roster.json"), "{\"app\":\"Zoom\",\"people\":[]}"));
    EXPECT_FALSE(store.roster(id));
}

TEST_F(MeetingStoreTest, CaptionsFileRoundTripsAndReadsNothingWhenBroken)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_FALSE(store.captions(id));
    const MeetingCaptions captions { "Zoom",
        { { "Ann", "Hello there", 1.5, 4.25, std::nullopt }, { "Me", "Hi", 5, 6, true } } };
    // The folder does not exist yet: saving makes it.
    store.saveCaptions(captions, id);
    EXPECT_EQ(store.captions(id), captions);
    EXPECT_EQ(modeOf(store.fileURL(id, "captions.json")), 0600);
    MeetingCaptions broken = captions;
    broken.lines[1].updated = std::nan("");
    store.saveCaptions(broken, id);
    EXPECT_EQ(store.captions(id), captions);

    const struct
    {
        const char* file;
        bool loads;
    } files[] = {
        { R"({"app":"Zoom"})", false },
        { R"({"lines":[]})", false },
        { R"({"app":"Zoom","lines":3})", false },
        { R"({"app":7,"lines":[]})", false },
        { R"({"app":"Zoom","lines":[{"speaker":"A","text":"x","start":1}]})", false },
        { R"({"app":"Zoom","lines":[1]})", false },
        { R"({"app":"Zoom","lines":[)", false },
        { R"(["app","lines"])", false },
        { R"({"app":"Teams","lines":[],"extra":{"x":1}})", true },
    };
    for (const auto& f : files) {
        ASSERT_TRUE(writeFile(store.fileURL(id, "captions.json"), f.file));
        EXPECT_EQ(store.captions(id).has_value(), f.loads) << f.file;
    }
    EXPECT_EQ(store.captions(id), (MeetingCaptions { "Teams", {} }));
}

TEST_F(MeetingStoreTest, TheCallWindowNeverReplacesAFileWithAnEmptyOne)
{
    const QUuid id = QUuid::createUuid();
    const MeetingRoster roster { "Zoom", { "Ann" }, std::nullopt, {} };
    const MeetingCaptions captions { "Zoom", { { "Ann", "Hello", 1, 2, std::nullopt } } };
    store.saveCallWindow(roster, captions, id);
    EXPECT_EQ(store.roster(id), roster);
    EXPECT_EQ(store.captions(id), captions);

    store.saveCallWindow({ "Zoom", {}, "Me", {} }, { "Zoom", {} }, id);
    EXPECT_EQ(store.roster(id), roster);
    EXPECT_EQ(store.captions(id), captions);

    // A roster that names no one does not hold back the captions.
    const MeetingCaptions more { "Zoom",
        { captions.lines[0], { "Bo", "Yes", 3, 4, std::nullopt } } };
    store.saveCallWindow({ "Zoom", {}, std::nullopt, {} }, more, id);
    EXPECT_EQ(store.captions(id), more);
}

TEST_F(MeetingStoreTest, RawTracks)
{
    const Meeting m = saved();
    EXPECT_FALSE(store.hasRawAudio(m.id));
    ASSERT_TRUE(writeFile(store.fileURL(m.id, "system.raw"), "pcm"));
    EXPECT_FALSE(store.hasRawAudio(m.id)); // only the microphone track counts
    store.removeRawTracks(m.id); // mic.raw missing: system.raw still goes
    EXPECT_FALSE(QFileInfo::exists(store.fileURL(m.id, "system.raw")));
    ASSERT_TRUE(writeFile(store.fileURL(m.id, "mic.raw"), "pcm"));
    EXPECT_TRUE(store.hasRawAudio(m.id));
    store.removeRawTracks(m.id);
    EXPECT_FALSE(store.hasRawAudio(m.id));
}

TEST_F(MeetingStoreTest, PathsStayInsideTheMeetingFolder)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    const QString folder = root + "/6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B";
    EXPECT_EQ(store.folderURL(id), folder);
    EXPECT_EQ(store.micCAFURL(id), folder + "/mic.caf");
    EXPECT_EQ(store.systemCAFURL(id), folder + "/system.caf");
    EXPECT_EQ(store.meetingAudioURL(id), folder + "/meeting.m4a");
    EXPECT_EQ(store.cutsURL(id), folder + "/cuts.json");
    EXPECT_EQ(store.audioURL(id), folder + "/audio.m4a");
    EXPECT_EQ(store.pieceAudioURL(id, 3), folder + QStringLiteral("/piece-%1.m4a").arg(3));
    EXPECT_EQ(store.pieceJSONURL(id, 12), folder + QStringLiteral("/piece-%1.json").arg(12));
    EXPECT_EQ(store.fileURL(id, ".hidden"), folder + "/.hidden");
    for (const QString& name : { QString(), QStringLiteral("."), QStringLiteral(".."),
             QStringLiteral("../other"), QStringLiteral("a/b"), QStringLiteral("/etc/passwd") })
        EXPECT_EQ(store.fileURL(id, name), QString()) << name.toStdString();
    EXPECT_EQ(MeetingStore::defaultRoot().section(u'/', -1), "meetings");
}

TEST_F(MeetingStoreTest, SourcePathIsUsedOnlyWhileItNamesAReadableFile)
{
    const QString file = dir.path() + "/call.m4a";
    ASSERT_TRUE(writeFile(file, "m4a"));
    const QString fifo = dir.path() + "/pipe.m4a";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Meeting m = meeting();
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {
        { file, true },
        { std::nullopt, false },
        { QString(), false },
        { "call.m4a", false },
        { dir.path() + "/gone.m4a", false },
        { dir.path(), false },
        { fifo, false },
    };
    for (const auto& [path, usable] : cases) {
        m.sourcePath = path;
        EXPECT_EQ(MeetingStore::usableSourcePath(m).has_value(), usable)
            << path.value_or("absent").toStdString();
    }
}

// A writer killed in the middle of a save leaves the old file or the new one, never a part.
TEST(MeetingStoreCrash, KilledWriterLeavesARecordThatReads)
{
    QTemporaryDir dir;
    MeetingStore store(dir.path());
    Meeting m(QUuid::createUuid(), at(9), false);
    m.pieceCount = 0;
    ASSERT_TRUE(store.save(m));
    qint64 lastSeen = 0;
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMAVERT_MEETING_WRITER_ROOT", dir.path());
        environment.insert("LUMAVERT_MEETING_WRITER_ID", upper(m.id));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(), { "--gtest_filter=MeetingStoreCrashChild.*" });
        ASSERT_TRUE(child.waitForStarted());
        // Let it get some way into its loop, a different way each round. Reading beside the
        // writer must never meet a part of a file either.
        const qint64 target = lastSeen + 20 + round * 37;
        int unreadable = 0;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                auto now = store.load(m.id);
                unreadable += now ? 0 : 1;
                return now && now->pieceCount.value_or(0) >= target;
            },
            60000));
        EXPECT_EQ(unreadable, 0) << "round " << round;
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        auto after = store.load(m.id);
        ASSERT_TRUE(after) << "round " << round;
        EXPECT_GE(after->pieceCount.value_or(0), target);
        EXPECT_EQ(after->transcript.size(), std::size_t(*after->pieceCount % 50));
        lastSeen = *after->pieceCount;
        ASSERT_EQ(store.loadAll().size(), 1u);
    }
}

TEST(MeetingStoreCrashChild, UpdatesUntilKilled)
{
    const QString root = qEnvironmentVariable("LUMAVERT_MEETING_WRITER_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "run by MeetingStoreCrash";
    const MeetingStore store(root);
    const QUuid id = QUuid::fromString(qEnvironmentVariable("LUMAVERT_MEETING_WRITER_ID"));
    // Bounded, so a child whose parent went away ends by itself.
    for (int i = 0; i < 200000; ++i) {
        auto changed = store.update(id, [](Meeting& r) {
            r.pieceCount = r.pieceCount.value_or(0) + 1;
            r.transcript.resize(std::size_t(*r.pieceCount % 50),
                Meeting::Segment { "Speaker 1", QString(200, u'w'), 1.0 });
        });
        ASSERT_TRUE(changed);
    }
}
