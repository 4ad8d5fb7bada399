#include "core/history/HistoryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/HistoryLetterPairs.h"
#include "core/history/HistoryWordPairs.h"
#include "tests/core/history/LogCapture.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <time.h>

namespace lumavert {
namespace {

using Status = SessionMeta::Status;

const QDateTime kBase(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

struct Session
{
    Session(QString name, Status status = Status::inserted, std::optional<QString> raw = {},
        std::optional<QString> cleaned = {}, std::optional<QString> app = {},
        std::optional<double> duration = {}, std::optional<QString> errorCode = {}, int minutes = 0)
        : name(std::move(name))
        , status(status)
        , raw(std::move(raw))
        , cleaned(std::move(cleaned))
        , app(std::move(app))
        , duration(duration)
        , errorCode(std::move(errorCode))
        , minutes(minutes)
    {
    }

    QString name;
    Status status;
    std::optional<QString> raw;
    std::optional<QString> cleaned;
    std::optional<QString> app;
    std::optional<double> duration;
    std::optional<QString> errorCode;
    int minutes; // start, minutes after kBase
};

class HistoryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        recordings = m_dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(recordings));
        dbPath = m_dir.filePath(QStringLiteral("history.sqlite"));
        m_observer = NotificationCenter::defaultCenter().observe(
            HistoryStore::historyChangedName, [this](const QVariant&) { ++notifications; });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    std::shared_ptr<HistoryStore> openStore()
    {
        auto store = HistoryStore::open(dbPath, recordings);
        EXPECT_TRUE(store.has_value()) << (store ? QString() : store.error().text()).toStdString();
        if (store)
            (*store)->waitForCheck();
        return store ? *store : nullptr;
    }

    SessionMeta metaFor(const Session& session)
    {
        SessionMeta meta(QUuid::createUuid(), kBase.addSecs(session.minutes * 60), session.status);
        meta.rawTranscript = session.raw;
        meta.cleanedTranscript = session.cleaned;
        meta.targetAppName = session.app;
        meta.audioDurationSeconds = session.duration;
        meta.errorCode = session.errorCode;
        return meta;
    }

    // A session folder with its record on disk, indexed in `store`.
    QString addSession(HistoryStore& store, const Session& session)
    {
        const SessionMeta meta = metaFor(session);
        const QString folder = recordings + QLatin1Char('/') + session.name;
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(meta.write(folder));
        store.upsert(meta, folder);
        m_ids[session.name] = SessionMeta::idText(meta.id);
        m_names[SessionMeta::idText(meta.id)] = session.name;
        return folder;
    }

    std::vector<QString> names(const std::vector<DictationRecord>& records) const
    {
        std::vector<QString> out;
        for (const auto& record : records)
            out.push_back(m_names.at(record.id));
        return out;
    }
    QString idOf(const QString& name) const { return m_ids.at(name); }

    QTemporaryDir m_dir;
    QString recordings;
    QString dbPath;
    int notifications = 0;

private:
    NotificationCenter::ObserverId m_observer = 0;
    std::map<QString, QString> m_ids;
    std::map<QString, QString> m_names;
};

// A raw connection for looking at the file from outside the store.
struct RawDb
{
    explicit RawDb(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~RawDb() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    QStringList column(const char* sql)
    {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return { QStringLiteral("<error>") };
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }
    sqlite3* db = nullptr;
};

TEST_F(HistoryStoreTest, UpsertReplacesTheWholeRowAndNotifies)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    SessionMeta meta
        = metaFor({ "a", Status::transcribing, "raw", "clean", "Mail", 3.5, "offline" });
    meta.startedAt = kBase.addMSecs(123);
    meta.targetAppBundleID = QStringLiteral("org.gnome.Evolution");
    meta.errorMessage = QStringLiteral("detail");
    meta.pipelineSeconds = 1.25;
    const QString folder = recordings + QStringLiteral("/a");
    store->upsert(meta, folder);
    EXPECT_EQ(notifications, 1);

    auto rows = store->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], DictationRecord(meta, folder)); // milliseconds survive the stored text

    meta.status = Status::failed;
    meta.rawTranscript.reset();
    meta.cleanedTranscript.reset();
    meta.targetAppName.reset();
    meta.pipelineSeconds.reset();
    store->upsert(meta, folder);
    EXPECT_EQ(notifications, 2);
    rows = store->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], DictationRecord(meta, folder));
    EXPECT_FALSE(rows[0].targetAppName.has_value());
    EXPECT_FALSE(rows[0].pipelineSeconds.has_value());

    RawDb raw(dbPath);
    EXPECT_EQ(raw.column("SELECT startedAt FROM dictation"),
        QStringList { QStringLiteral("2026-03-02 09:30:00.123") });
    EXPECT_EQ(raw.column("SELECT typeof(durationSeconds) FROM dictation"),
        QStringList { QStringLiteral("real") });
}

TEST_F(HistoryStoreTest, SearchEscapesLikeWildcardsAndBindsTheText)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const std::vector<Session> sessions {
        { "percent", Status::inserted, "we are 50% done", std::nullopt, "Mail", 2, {}, 1 },
        { "hundreds", Status::inserted, "500 items", std::nullopt, "Mail", 2, {}, 2 },
        { "underscore", Status::inserted, std::nullopt, "call a_b now", "Mail", 2, {}, 3 },
        { "axb", Status::inserted, std::nullopt, "call axb now", "Mail", 2, {}, 4 },
        { "backslash", Status::inserted, "path C:\\temp", std::nullopt, "Mail", 2, {}, 5 },
        { "app", Status::inserted, "hello", "hello", "GNOME Terminal", 2, {}, 6 },
        { "accent", Status::inserted, "Émile wrote", std::nullopt, "Mail", 2, {}, 7 },
        { "padded", Status::inserted, "say  two  spaces", std::nullopt, "Mail", 2, {}, 8 },
        { "silent", Status::silent, "50% hidden", std::nullopt, "Mail", 2, {}, 9 },
    };
    for (const auto& session : sessions)
        addSession(*store, session);

    struct Case
    {
        std::optional<QString> search;
        std::set<QString> expected;
    };
    const std::set<QString> allVisible { "percent", "hundreds", "underscore", "axb", "backslash",
        "app", "accent", "padded" };
    const std::vector<Case> cases {
        { std::nullopt, allVisible },
        { QStringLiteral(" \t\u00a0\u3000 "), allVisible },
        { QStringLiteral("50%"), { "percent" } },
        { QStringLiteral("a_b"), { "underscore" } },
        { QStringLiteral("\\"), { "backslash" } },
        { QStringLiteral("C:\\t"), { "backslash" } },
        { QStringLiteral("TERMINAL"), { "app" } },
        { QStringLiteral("émile"), {} },
        { QStringLiteral(" two "), { "padded" } },
        { QStringLiteral(" items"), { "hundreds" } },
        { QStringLiteral("items "), {} },
        { QStringLiteral("\n"), {} },
        { QStringLiteral("' OR 1=1 --"), {} },
        { QStringLiteral("%"), { "percent" } },
    };
    for (const Case& c : cases) {
        const auto rows = names(store->visibleRecords(c.search, 100));
        EXPECT_EQ(std::set<QString>(rows.begin(), rows.end()), c.expected)
            << "search: " << c.search.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST_F(HistoryStoreTest, VisibleRowsFollowStatusDurationAndOrder)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const std::vector<Session> sessions {
        { "cancelledShort", Status::cancelled, std::nullopt, std::nullopt, {}, 9.99, {}, 1 },
        { "cancelledTen", Status::cancelled, std::nullopt, std::nullopt, {}, 10.0, {}, 2 },
        { "cancelledNoDuration", Status::cancelled, std::nullopt, std::nullopt, {}, {}, {}, 3 },
        { "failedBare", Status::failed, std::nullopt, std::nullopt, {}, {}, "network", 4 },
        { "queuedBare", Status::queuedForRetry, std::nullopt, std::nullopt, {}, {}, "offline", 5 },
        { "silentText", Status::silent, "words", std::nullopt, {}, 3, "localSilence", 6 },
        { "insertedBare", Status::inserted, std::nullopt, std::nullopt, {}, 3, {}, 7 },
        { "cleanedEmpty", Status::inserted, std::nullopt, "", {}, 3, {}, 8 },
        { "recordingBare", Status::recording, std::nullopt, std::nullopt, {}, {}, {}, 9 },
    };
    for (const auto& session : sessions)
        addSession(*store, session);

    EXPECT_EQ(names(store->visibleRecords(std::nullopt, 100)),
        (std::vector<QString> { "cleanedEmpty", "queuedBare", "failedBare", "cancelledTen" }));
    EXPECT_EQ(names(store->visibleRecords(std::nullopt, 2)),
        (std::vector<QString> { "cleanedEmpty", "queuedBare" }));
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 0).empty());
}

TEST_F(HistoryStoreTest, RetryCandidatesAndUnfinishedRows)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const std::vector<Session> sessions {
        { "timeout", Status::failed, {}, {}, {}, 3, "timeout", 5 },
        { "badRequest", Status::failed, {}, {}, {}, 3, "bad_request", 1 },
        { "failedNoCode", Status::failed, {}, {}, {}, 3, {}, 2 },
        { "queuedAsk", Status::queuedForRetry, {}, {}, {}, 3, "ask", 3 },
        { "queuedAskOffline", Status::queuedForRetry, {}, {}, {}, 3, "ask_offline", 4 },
        { "queuedNoCode", Status::queuedForRetry, {}, {}, {}, 3, {}, 6 },
        { "network", Status::failed, {}, {}, {}, 3, "network", 0 },
        { "rateLimit", Status::failed, {}, {}, {}, 3, "rate_limit", 7 },
        { "recording", Status::recording, {}, {}, {}, {}, {}, 8 },
        { "recorded", Status::recorded, {}, {}, {}, {}, {}, 10 },
        { "transcribing", Status::transcribing, "raw", {}, {}, {}, {}, 9 },
    };
    for (const auto& session : sessions)
        addSession(*store, session);

    EXPECT_EQ(names(store->retryCandidates()),
        (std::vector<QString> { "network", "timeout", "queuedNoCode", "rateLimit" }));
    EXPECT_EQ(names(store->unfinished()),
        (std::vector<QString> { "recorded", "transcribing", "recording" }));
}

TEST_F(HistoryStoreTest, StatisticsCountWordsAndSpeed)
{
    struct Case
    {
        const char* label;
        std::vector<Session> sessions;
        bool excludeAgent;
        HistoryStore::Stats expected;
    };
    const std::vector<Case> cases {
        { "two words, 12 s", { { "a", Status::inserted, {}, "two  words", {}, 12 } }, false,
            { 2, 1, 10 } },
        { "10 s is too short for a speed", { { "a", Status::inserted, {}, "two words", {}, 10 } },
            false, { 2, 1, 0 } },
        { "untimed rows count words only",
            { { "a", Status::inserted, {}, "one two three", {}, {} },
                { "b", Status::inserted, {}, "four\nfive\u00a0six\u2003seven", {}, 12 } },
            false, { 7, 2, 20 } },
        { "ask entries never count, agent only on request",
            { { "a", Status::inserted, {}, "one two", {}, 30, "ask" },
                { "b", Status::inserted, {}, "one two", {}, 30, "ask_offline" },
                { "c", Status::inserted, {}, "one two three", {}, 30, "agent_answer" },
                { "d", Status::inserted, {}, "x", {}, 30, "snippet" },
                { "e", Status::inserted, "raw only", {}, {}, 30 } },
            false, { 4, 2, 4 } },
        { "agent excluded",
            { { "c", Status::inserted, {}, "one two three", {}, 30, "agent_answer" },
                { "d", Status::inserted, {}, "x", {}, 30, "snippet" } },
            true, { 1, 1, 2 } },
        { "empty cleaned text counts as a dictation",
            { { "a", Status::inserted, "r", "", {}, 20 } }, false, { 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        QFile::remove(dbPath);
        auto store = openStore();
        ASSERT_TRUE(store);
        for (const auto& session : c.sessions)
            store->upsert(metaFor(session), recordings + QLatin1Char('/') + session.name);
        EXPECT_EQ(store->stats(c.excludeAgent), c.expected) << c.label;
    }
}

TEST_F(HistoryStoreTest, DeleteRemovesTheRowAndOnlyAskedForFolders)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString kept = addSession(*store, { "kept", Status::inserted, "a" });
    const QString removed = addSession(*store, { "removed", Status::inserted, "b" });
    notifications = 0;

    store->deleteRecord(idOf("kept"), false);
    EXPECT_TRUE(QFileInfo::exists(kept));
    store->deleteRecord(idOf("removed"), true);
    EXPECT_FALSE(QFileInfo::exists(removed));
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 10).empty());
    EXPECT_EQ(notifications, 2);

    store->deleteRecord(QStringLiteral("00000000-0000-0000-0000-000000000000"), true);
    EXPECT_EQ(notifications, 3); // an unknown id still notifies
}

// A dictation deleted from the History page while its session is still at work: whatever that
// session writes next, at once, later on the queue or after meeting the lock, its row stays
// gone. A row deleted without its folder, and other sessions' rows, are written as before.
TEST_F(HistoryStoreTest, ARowDeletedWithItsFolderStaysDeletedWhateverItsSessionWritesNext)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    SessionMeta working = metaFor({ "working", Status::transcribing });
    const QString folder = recordings + QStringLiteral("/working");
    ASSERT_TRUE(QDir().mkpath(folder));
    store->upsert(working, folder);
    SessionMeta kept = metaFor({ "kept", Status::transcribing, {}, {}, {}, {}, {}, 1 });
    store->upsert(kept, recordings + QStringLiteral("/kept"));
    ASSERT_TRUE(store->deleteRecord(SessionMeta::idText(working.id), true));
    ASSERT_TRUE(store->deleteRecord(SessionMeta::idText(kept.id), false));
    EXPECT_FALSE(QFileInfo::exists(folder));

    working.status = Status::inserted;
    working.rawTranscript = QStringLiteral("written after the delete");
    store->upsert(working, folder);
    store->upsertInBackground(working, folder);
    {
        RawDb other(dbPath);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store->upsert(working, folder);
        other.exec("ROLLBACK");
    }
    kept.status = Status::inserted;
    kept.rawTranscript = QStringLiteral("still wanted");
    store->upsert(kept, recordings + QStringLiteral("/kept"));
    store->upsert(metaFor({ "next", Status::inserted, "next one", {}, {}, {}, {}, 2 }),
        recordings + QStringLiteral("/next"));

    // Read from outside: the store's own reads hide rows of some statuses.
    RawDb raw(dbPath);
    const QStringList stored = raw.column("SELECT id FROM dictation");
    EXPECT_EQ(stored.size(), 2) << stored.join(u' ').toStdString();
    EXPECT_FALSE(stored.contains(SessionMeta::idText(working.id)));
    EXPECT_TRUE(stored.contains(SessionMeta::idText(kept.id)));
}

TEST_F(HistoryStoreTest, StoredFoldersOutsideTheRecordingsFolderAreNeverRemoved)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/inner")));
    QFile precious(outside + QStringLiteral("/precious.txt"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/a/nested")));
    ASSERT_TRUE(QFile::link(outside, recordings + QStringLiteral("/link")));

    const QStringList unsafe {
        outside,
        recordings,
        recordings + QStringLiteral("/../outside"),
        recordings + QStringLiteral("/link"),
        recordings + QStringLiteral("/a/nested"),
        QStringLiteral("/"),
        QString(),
    };
    for (const QString& folder : unsafe) {
        SessionMeta meta = metaFor({ "x", Status::inserted, "text" });
        store->upsert(meta, folder);
        store->deleteRecord(SessionMeta::idText(meta.id), true);
        EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")))
            << folder.toStdString();
        EXPECT_TRUE(QFileInfo::exists(recordings + QStringLiteral("/a/nested")))
            << folder.toStdString();
    }
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 10).empty()); // the rows went all the same

    // deleteAll does not follow a link out of the recordings folder either.
    store->deleteAll(true);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
    EXPECT_FALSE(QFileInfo::exists(recordings + QStringLiteral("/a")));
}

TEST_F(HistoryStoreTest, DeleteAllKeepsTheFolderInProgressAndPlainFiles)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString keep = addSession(*store, { "keep", Status::recording });
    const QString other = addSession(*store, { "other", Status::inserted, "x" });
    QFile plain(recordings + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    notifications = 0;

    store->deleteAll(true, keep + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(recordings + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(store->unfinished().empty());
    EXPECT_EQ(notifications, 1);
}

TEST_F(HistoryStoreTest, DeleteAllStillRemovesFoldersWhenTheTableIsLocked)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString folder = addSession(*store, { "a", Status::inserted, "x" });
    RawDb other(dbPath);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK); // holds the write lock past the time-out
    test::LogCapture log;
    notifications = 0;

    store->deleteAll(true);
    EXPECT_TRUE(log.contains(QStringLiteral("HistoryStore: deleteAll failed: ")));
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    other.exec("ROLLBACK");
    EXPECT_EQ(store->visibleRecords(std::nullopt, 10).size(), 1u);
}

TEST_F(HistoryStoreTest, ReindexUpsertsReadableFoldersAndPrunesOrphans)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString gone = addSession(*store, { "gone", Status::inserted, "bye" });
    const QString damaged = addSession(*store, { "damaged", Status::inserted, "old row" });
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QFile meta(damaged + QStringLiteral("/meta.json"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
    meta.write("{ not json");
    meta.close();
    ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/empty")));

    // A folder written while the index was away.
    const SessionMeta fresh
        = metaFor({ "fresh", Status::queuedForRetry, {}, {}, {}, 4, "offline" });
    ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/fresh")));
    ASSERT_TRUE(fresh.write(recordings + QStringLiteral("/fresh")));

    test::LogCapture log;
    store->reindex(recordings);
    const auto rows = store->visibleRecords(std::nullopt, 10);
    std::set<QString> ids;
    for (const auto& row : rows)
        ids.insert(row.id);
    EXPECT_EQ(ids, (std::set<QString> { SessionMeta::idText(fresh.id), idOf("damaged") }));
    EXPECT_EQ(log.count(QStringLiteral("reindex pruned 1 orphaned row(s)")), 1);

    store->reindex(recordings);
    EXPECT_EQ(log.count(QStringLiteral("reindex pruned")), 1); // nothing more to prune
}

TEST_F(HistoryStoreTest, AFileThatIsNoDatabaseIsSetAsideAndReplaced)
{
    for (const char* suffix : { "", "-wal", "-shm" }) {
        QFile file(dbPath + QLatin1String(suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("this is not a database, just some text ").repeated(200));
    }
    test::LogCapture log;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    auto store = openStore();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(store);
    EXPECT_TRUE(log.contains(QStringLiteral("— quarantining and recreating index")));

    const QStringList moved
        = QDir(m_dir.path()).entryList({ QStringLiteral("history.corrupt-*.sqlite") }, QDir::Files);
    ASSERT_EQ(moved.size(), 1);
    const qint64 seconds
        = moved[0].section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toLongLong();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    RawDb raw(dbPath);
    EXPECT_EQ(raw.column("SELECT identifier FROM schema_migrations ORDER BY rowid"),
        (QStringList { QStringLiteral("v1"), QStringLiteral("v2-errorMessage"),
            QStringLiteral("v3-search"), QStringLiteral("v4-wordCount"),
            QStringLiteral("v5-wordPairs"), QStringLiteral("v6-letterPairs"),
            QStringLiteral("v7-onDeviceModel") }));
    // The first columns of a row, the order key of the search index and the word count, then
    // the column added later.
    const QStringList columns
        = raw.column("SELECT name FROM pragma_table_info('dictation') ORDER BY cid");
    EXPECT_EQ(columns.size(), 15);
    EXPECT_EQ(columns.mid(12),
        (QStringList { QStringLiteral("searchOrder"), QStringLiteral("wordCount"),
            QStringLiteral("onDeviceModel") }));
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 10).empty());
}

TEST_F(HistoryStoreTest, APipeAFolderOrALinkToADeviceIsSetAsideUnopened)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        { "a pipe",
            [](const QString& path) {
                return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
            } },
        { "a folder", [](const QString& path) { return QDir().mkpath(path); } },
        { "a link to a device",
            [](const QString& path) { return QFile::link(QStringLiteral("/dev/null"), path); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the case before left.
        for (const QFileInfo& old :
            QDir(m_dir.path())
                .entryInfoList({ QStringLiteral("history*") }, QDir::AllEntries | QDir::System)) {
            if (old.isDir() && !old.isSymLink())
                QDir(old.filePath()).removeRecursively();
            else
                QFile::remove(old.filePath());
        }
        ASSERT_TRUE(c.make(dbPath));
        test::LogCapture log;
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(log.contains(QStringLiteral("not a file — quarantining")));
        EXPECT_TRUE(QFileInfo(dbPath).isFile() && !QFileInfo(dbPath).isSymLink());
        EXPECT_EQ(QDir(m_dir.path())
                      .entryList({ QStringLiteral("history.corrupt-*.sqlite") },
                          QDir::AllEntries | QDir::System)
                      .size(),
            1);
        const SessionMeta meta
            = metaFor({ "a", Status::inserted, "raw", "clean", "Mail", 3.5, "" });
        store->upsert(meta, recordings + QStringLiteral("/a"));
        EXPECT_EQ(store->visibleRecords(std::nullopt, 10).size(), 1u) << "the history works";
    }
}

TEST_F(HistoryStoreTest, QuarantineTakesTheLogAndSharedMemoryAlong)
{
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(dbPath, "main");
    write(dbPath + QStringLiteral("-wal"), "log");
    write(dbPath + QStringLiteral("-shm"), "shared");
    // Something already sits where the shared memory would go, so it cannot follow.
    const QString target = m_dir.filePath(QStringLiteral("history.corrupt-1700000000.sqlite"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("-shm/occupied")));

    EXPECT_EQ(HistoryStore::quarantine(dbPath, 1700000000), target);
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(target), "main");
    EXPECT_EQ(read(target + QStringLiteral("-wal")), "log");
    for (const char* suffix : { "", "-wal", "-shm" })
        EXPECT_FALSE(QFileInfo::exists(dbPath + QLatin1String(suffix))) << suffix;

    // The fresh file opened under the old name starts empty.
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 10).empty());
}

TEST_F(HistoryStoreTest, MigrationsRunOnceAndKeepOlderRows)
{
    {
        RawDb old(dbPath);
        ASSERT_EQ(
            old.exec("CREATE TABLE schema_migrations (identifier TEXT NOT NULL PRIMARY KEY);"
                     "INSERT INTO schema_migrations VALUES ('v1');"
                     "CREATE TABLE dictation (id TEXT NOT NULL PRIMARY KEY, folder TEXT NOT "
                     "NULL, startedAt DATETIME NOT NULL, status TEXT NOT NULL, targetAppName "
                     "TEXT, targetAppBundleID TEXT, durationSeconds DOUBLE, rawTranscript TEXT, "
                     "cleanedTranscript TEXT, errorCode TEXT, pipelineSeconds DOUBLE);"
                     "INSERT INTO dictation (id, folder, startedAt, status, rawTranscript) VALUES "
                     "('A', '/x', '2025-01-01 10:00:00.000', 'someFutureStatus', 'kept');"),
            SQLITE_OK);
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    auto rows = store->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, QStringLiteral("someFutureStatus"));
    EXPECT_EQ(rows[0].startedAt, QDateTime(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(rows[0].onDeviceModel);
    store.reset();
    store = openStore(); // a second open applies nothing again
    ASSERT_TRUE(store);
    RawDb raw(dbPath);
    EXPECT_EQ(raw.column("SELECT identifier FROM schema_migrations ORDER BY rowid"),
        (QStringList { QStringLiteral("v1"), QStringLiteral("v2-errorMessage"),
            QStringLiteral("v3-search"), QStringLiteral("v4-wordCount"),
            QStringLiteral("v5-wordPairs"), QStringLiteral("v6-letterPairs"),
            QStringLiteral("v7-onDeviceModel") }));
}

TEST_F(HistoryStoreTest, AFailedMigrationFailsTheOpenWithoutQuarantine)
{
    {
        RawDb old(dbPath);
        // A table of that name already exists, but no migration was recorded.
        ASSERT_EQ(
            old.exec("CREATE TABLE dictation (x TEXT); INSERT INTO dictation VALUES ('mine')"),
            SQLITE_OK);
    }
    auto store = HistoryStore::open(dbPath, recordings);
    EXPECT_FALSE(store.has_value());
    EXPECT_TRUE(QDir(m_dir.path()).entryList({ QStringLiteral("*corrupt*") }).isEmpty());
    RawDb raw(dbPath);
    EXPECT_EQ(raw.column("SELECT x FROM dictation"), QStringList { QStringLiteral("mine") });
    // The migration ran in one transaction: its bookkeeping table went with it.
    EXPECT_TRUE(
        raw.column("SELECT name FROM sqlite_master WHERE name = 'schema_migrations'").isEmpty());
}

TEST_F(HistoryStoreTest, TwoStoresShareTheFile)
{
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first && second);
    first->upsert(metaFor({ "a", Status::inserted, {}, "one" }), recordings + QStringLiteral("/a"));
    EXPECT_EQ(second->visibleRecords(std::nullopt, 10).size(), 1u);
    EXPECT_EQ(second->stats(false).totalDictations, 1);
}

TEST_F(HistoryStoreTest, AFolderThatCannotBeCreatedFailsTheOpen)
{
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(
        HistoryStore::open(m_dir.filePath(QStringLiteral("file/sub/history.sqlite")), recordings)
            .has_value());
}

// Searches of three characters and more go through the trigram index; the answers must be the
// ones LIKE gives, also after rows change and for the common-text road.
TEST_F(HistoryStoreTest, IndexedSearchAnswersAsLikeDoesAndFollowsChanges)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    addSession(*store,
        { "quoted", Status::inserted, "she said \"hi there\" twice", {}, "Mail", 2, {}, 1 });
    addSession(*store, { "emoji", Status::inserted, "tea 🍵 time", {}, "Mail", 2, {}, 2 });
    addSession(
        *store, { "budget", Status::inserted, {}, "the Budget Review moved", "Mail", 2, {}, 3 });
    addSession(*store, { "accent", Status::inserted, "Émile wrote", {}, "Mail", 2, {}, 4 });
    addSession(*store, { "app", Status::inserted, "x", {}, "Visual Studio Code", 2, {}, 5 });
    const QString changing
        = addSession(*store, { "changing", Status::inserted, "old words", {}, "Mail", 2, {}, 6 });

    struct Case
    {
        QString search;
        std::set<QString> expected;
    };
    const std::vector<Case> cases {
        { QStringLiteral("\"hi there\""), { "quoted" } },
        { QStringLiteral("said \""), { "quoted" } },
        { QStringLiteral("🍵 t"), { "emoji" } },
        { QStringLiteral("budget review"), { "budget" } },
        { QStringLiteral("BUDGET"), { "budget" } },
        { QStringLiteral("émile"), {} }, // only ASCII letters fold, as with LIKE
        { QStringLiteral("ÉMILE"), { "accent" } }, // É as written, the rest folds
        { QStringLiteral("Émile"), { "accent" } },
        { QStringLiteral("studio co"), { "app" } },
        { QStringLiteral("old"), { "changing" } },
        { QStringLiteral("walrus"), {} },
        { QStringLiteral("e 🍵"), {} },
    };
    for (const Case& c : cases) {
        const auto rows = names(store->visibleRecords(c.search, 100));
        EXPECT_EQ(std::set<QString>(rows.begin(), rows.end()), c.expected)
            << "search: " << c.search.toStdString();
    }

    SessionMeta meta = *SessionMeta::read(changing);
    meta.rawTranscript = QStringLiteral("fresh text");
    store->upsert(meta, changing);
    EXPECT_TRUE(store->visibleRecords(QStringLiteral("old words"), 10).empty());
    EXPECT_EQ(names(store->visibleRecords(QStringLiteral("fresh"), 10)),
        std::vector<QString> { "changing" });
    store->deleteRecord(idOf("changing"), false);
    EXPECT_TRUE(store->visibleRecords(QStringLiteral("fresh"), 10).empty());
}

TEST_F(HistoryStoreTest, IndexedSearchIsNewestFirstUpToTheLimit)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    // Added out of order; two start in the same millisecond.
    for (int minutes : { 5, 1, 9, 3, 7, 9 })
        addSession(*store,
            { QStringLiteral("m%1-%2").arg(minutes).arg(
                  store->visibleRecords(std::nullopt, 100).size()),
                Status::inserted, "common words", {}, "Mail", 2, {}, minutes });
    addSession(*store, { "hidden", Status::silent, "common words", {}, "Mail", 2, {}, 10 });
    addSession(*store, { "other", Status::inserted, "something else", {}, "Mail", 2, {}, 8 });
    // A start time rewritten later moves the row.
    SessionMeta moved
        = metaFor({ "moved", Status::inserted, "common words", {}, "Mail", 2, {}, 0 });
    const QString folder = recordings + QStringLiteral("/moved");
    store->upsert(moved, folder);
    moved.startedAt = kBase.addSecs(8 * 60);
    store->upsert(moved, folder);

    auto minutesOf = [](const std::vector<DictationRecord>& rows) {
        std::vector<qint64> out;
        for (const auto& row : rows)
            out.push_back(kBase.secsTo(row.startedAt) / 60);
        return out;
    };
    EXPECT_EQ(minutesOf(store->visibleRecords(QStringLiteral("common"), 4)),
        (std::vector<qint64> { 9, 9, 8, 7 }));
    EXPECT_EQ(minutesOf(store->visibleRecords(QStringLiteral("COMMON WORDS"), 100)),
        (std::vector<qint64> { 9, 9, 8, 7, 5, 3, 1 }));
    EXPECT_EQ(store->visibleRecords(QStringLiteral("common"), 100),
        store->visibleRecords(QStringLiteral("co"), 100)); // the LIKE road, same answer
}

// Every shape of search the History page meets, with the rows it answers in their order and
// whole: the form of the query may change for speed, never the answer.
TEST_F(HistoryStoreTest, EveryShapeOfSearchAnswersTheSameRowsInOrder)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const std::vector<Session> sessions {
        { "moved", Status::inserted, "budget review moved to friday", {}, "Mail", 4, {}, 1 },
        { "cased", Status::inserted, "the budget review and notes", "the Budget Review and notes",
            "Mail", 4, {}, 2 },
        { "apart", Status::inserted, "review the budget", {}, "Mail", 4, {}, 3 },
        { "long", Status::inserted, "please send notes about the budget review and design", {},
            "Text Editor", 4, {}, 4 },
        { "zebra", Status::failed, "zebra crossing", {}, "Mail", 4, "network", 5 },
        { "silent", Status::silent, "budget review and more", {}, "Mail", 4, {}, 6 },
        { "cancelled", Status::cancelled, "budget review and", {}, "Mail", 3, {}, 7 },
        { "appName", Status::inserted, "nothing here", {}, "Budget Planner", 4, {}, 8 },
        { "tieFirst", Status::inserted, "budget reviews", {}, "Mail", 4, {}, 9 },
        { "tieSecond", Status::inserted, {}, "budget review", "Mail", 4, {}, 9 },
        { "accent", Status::inserted, {}, "Émile's budget", "Mail", 4, {}, 10 },
        { "hidden", Status::recording, {}, {}, "Budget Planner", {}, {}, 11 },
    };
    for (const auto& session : sessions)
        addSession(*store, session);

    struct Case
    {
        QString search;
        int limit;
        std::vector<QString> expected; // newest first
    };
    const std::vector<Case> cases {
        { QStringLiteral("budget"), 100,
            { "accent", "tieSecond", "tieFirst", "appName", "cancelled", "long", "apart", "cased",
                "moved" } },
        { QStringLiteral("budget"), 3, { "accent", "tieSecond", "tieFirst" } },
        { QStringLiteral("budget review"), 100,
            { "tieSecond", "tieFirst", "cancelled", "long", "cased", "moved" } },
        { QStringLiteral("BUDGET REVIEW"), 2, { "tieSecond", "tieFirst" } },
        { QStringLiteral("budget review and"), 100, { "cancelled", "long", "cased" } },
        { QStringLiteral("please send notes about the budget"), 100, { "long" } },
        { QStringLiteral("zebra"), 100, { "zebra" } },
        { QStringLiteral("walrus"), 100, {} },
        { QStringLiteral("review review"), 100, {} },
        { QStringLiteral("z"), 100, { "zebra" } },
        { QStringLiteral("e"), 3, { "accent", "tieSecond", "tieFirst" } },
        { QStringLiteral("ze"), 100, { "zebra" } },
        { QStringLiteral("bu"), 4, { "accent", "tieSecond", "tieFirst", "appName" } },
        { QStringLiteral("zq"), 100, {} },
    };
    std::map<QString, DictationRecord> listed;
    for (const DictationRecord& record : store->visibleRecords(std::nullopt, 100))
        listed.emplace(record.id, record);
    for (const Case& c : cases) {
        const auto rows = store->visibleRecords(c.search, c.limit);
        EXPECT_EQ(names(rows), c.expected) << "search: " << c.search.toStdString();
        for (const DictationRecord& row : rows)
            EXPECT_EQ(row, listed.at(row.id)) << "search: " << c.search.toStdString();
    }
}

TEST_F(HistoryStoreTest, AnOlderDatabaseGetsItsSearchIndexBuilt)
{
    {
        RawDb old(dbPath);
        ASSERT_EQ(
            old.exec("CREATE TABLE schema_migrations (identifier TEXT NOT NULL PRIMARY KEY);"
                     "INSERT INTO schema_migrations VALUES ('v1'), ('v2-errorMessage');"
                     "CREATE TABLE dictation (id TEXT NOT NULL PRIMARY KEY, folder TEXT NOT "
                     "NULL, startedAt DATETIME NOT NULL, status TEXT NOT NULL, targetAppName "
                     "TEXT, targetAppBundleID TEXT, durationSeconds DOUBLE, rawTranscript TEXT, "
                     "cleanedTranscript TEXT, errorCode TEXT, pipelineSeconds DOUBLE, "
                     "errorMessage TEXT);"
                     "INSERT INTO dictation (id, folder, startedAt, status, rawTranscript, "
                     "targetAppName, cleanedTranscript, durationSeconds) VALUES ('A', '/x', "
                     "'2025-01-01 10:00:00.000', 'inserted', 'written before the index', 'Mail', "
                     "'four words  before\nit', 60), "
                     "('B', '/x', '2025-01-01 10:00:00.000', 'inserted', 'same time before', "
                     "NULL, NULL, NULL), "
                     "('C', '/x', 'not a date', 'inserted', 'odd date before', NULL, 'two words', "
                     "NULL);"),
            SQLITE_OK);
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    for (const QString& search : { QStringLiteral("before the"), QStringLiteral("mail") }) {
        const auto rows = store->visibleRecords(search, 10);
        ASSERT_EQ(rows.size(), 1u) << search.toStdString();
        EXPECT_EQ(rows[0].id, QStringLiteral("A"));
    }
    EXPECT_EQ(store->visibleRecords(QStringLiteral("before"), 10).size(), 3u);
    EXPECT_EQ(store->stats(false), (HistoryStore::Stats { 6, 2, 4 })); // words counted once, here
    // Rows keep changing through the index after the migration.
    const SessionMeta fresh = metaFor({ "fresh", Status::inserted, "after it came", {}, {}, 2 });
    store->upsert(fresh, recordings + QStringLiteral("/fresh"));
    const auto rows = store->visibleRecords(QStringLiteral("after it"), 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, SessionMeta::idText(fresh.id));
}

TEST_F(HistoryStoreTest, ReindexRebuildsASearchIndexThatLostItsRows)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    addSession(*store, { "a", Status::inserted, "findable words" });
    // Its record no longer reads, so reindex keeps its row without writing it again.
    const QString kept = addSession(*store, { "kept", Status::inserted, "unreadable record" });
    QFile meta(kept + QStringLiteral("/meta.json"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
    meta.close();
    {
        RawDb raw(dbPath);
        ASSERT_EQ(raw.exec("INSERT INTO dictation_search (dictation_search) VALUES ('delete-all')"),
            SQLITE_OK);
    }
    EXPECT_TRUE(store->visibleRecords(QStringLiteral("findable"), 10).empty());
    test::LogCapture log;
    store->reindex(recordings);
    EXPECT_EQ(
        names(store->visibleRecords(QStringLiteral("findable"), 10)), std::vector<QString> { "a" });
    EXPECT_TRUE(log.contains(QStringLiteral("search index damaged")));
    EXPECT_FALSE(log.contains(QStringLiteral("quarantining"))); // the rows were sound
    store->reindex(recordings);
    EXPECT_EQ(log.count(QStringLiteral("search index damaged")), 1);

    // With no row to write, the check after the pass finds it.
    QFile other((recordings + QStringLiteral("/a")) + QStringLiteral("/meta.json"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.close();
    {
        RawDb raw(dbPath);
        ASSERT_EQ(raw.exec("INSERT INTO dictation_search (dictation_search) VALUES ('delete-all')"),
            SQLITE_OK);
    }
    store->reindex(recordings);
    EXPECT_EQ(log.count(QStringLiteral("search index damaged")), 2);
    EXPECT_EQ(store->visibleRecords(QStringLiteral("findable"), 10).size(), 1u);
}

TEST(HistoryWordPairs, PairsAreIndexedWithTheFirstWordsEndingsAndQueriedByTheirLongest)
{
    EXPECT_EQ(HistoryWordPairs::terms(QStringLiteral("Big, Review")),
        (QStringList { "g rev", "ig rev", "big rev" }));
    EXPECT_EQ(HistoryWordPairs::terms(QStringLiteral("one")), QStringList {});
    EXPECT_EQ(HistoryWordPairs::terms(QStringLiteral("a b")), QStringList { "a b" });
    // Endings of at most five characters, starts of at most three.
    const QStringList terms
        = HistoryWordPairs::terms(QStringLiteral("internationalization Ärgerlich"));
    ASSERT_EQ(terms.size(), 5);
    EXPECT_EQ(terms.back(), QStringLiteral("ation Ärg"));

    struct Case
    {
        QString search;
        std::optional<QString> query;
    };
    const std::vector<Case> cases {
        { QStringLiteral("budget"), std::nullopt },
        { QStringLiteral(" budget, "), std::nullopt },
        { QStringLiteral("Budget REVIEW"), QStringLiteral("\"budget review\"") },
        // A last word shorter than what the pairs keep of it is a prefix.
        { QStringLiteral("budget re"), QStringLiteral("\"budget re\" *") },
        // A search that ends between words needs the last one whole.
        { QStringLiteral("budget review "), QStringLiteral("\"budget review\"") },
        { QStringLiteral("udget, review and"),
            QStringLiteral("\"udget review\" AND \"review and\"") },
        { QStringLiteral("Émile's"), QStringLiteral("\"Émile s\" *") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryWordPairs::query(c.search), c.query) << c.search.toStdString();
}

TEST(HistoryLetterPairs, EachCharacterAndPairIsATermAndASearchOfOneOrTwoIsOne)
{
    EXPECT_EQ(HistoryLetterPairs::terms(QStringLiteral("Ab é")),
        (QStringList { "a", "ab", "b", "b ", " ", " é", "é" }));
    EXPECT_EQ(HistoryLetterPairs::terms(QString()), QStringList {});
    EXPECT_EQ(HistoryLetterPairs::terms(QStringLiteral("Ü\U0001F600")),
        (QStringList { "Ü", "Ü\U0001F600", "\U0001F600" }));

    struct Case
    {
        QString search;
        std::optional<QString> query;
    };
    const std::vector<Case> cases {
        { QStringLiteral("Z"), QStringLiteral("\"Z\"") },
        { QStringLiteral("zq"), QStringLiteral("\"zq\"") },
        { QStringLiteral("\""), QStringLiteral("\"\"\"\"") },
        { QStringLiteral("\U0001F600!"), QStringLiteral("\"\U0001F600!\"") },
        { QStringLiteral("zqx"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryLetterPairs::query(c.search), c.query) << c.search.toStdString();
}

// Every search of several words, and of one or two characters, finds exactly the rows a plain
// LIKE over the columns finds: words cut at either end, other separators, ASCII case, letters
// beyond ASCII, long words, rare letters, characters beyond the first plane.
TEST_F(HistoryStoreTest, SearchesOfSeveralWordsAnswerAsLikeDoes)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const std::vector<Session> sessions {
        { "plain", Status::inserted, "the budget review moved", {}, "Mail", 4, {}, 1 },
        { "glued", Status::inserted, "subbudget reviewing", {}, "Mail", 4, {}, 2 },
        { "comma", Status::inserted, "budget, review", {}, "Mail", 4, {}, 3 },
        { "cased", Status::inserted, {}, "BUDGET Review", "Mail", 4, {}, 4 },
        { "twoSpaces", Status::inserted, "budget  review", {}, "Mail", 4, {}, 5 },
        { "german", Status::inserted, "Über Straße", {}, "Text Editor", 4, {}, 6 },
        { "long", Status::inserted,
            "internationalization localizationlocalizationlocalization done", {}, "Mail", 4, {},
            7 },
        { "apps", Status::inserted, "budget", {}, "Budget Review", 4, {}, 8 },
        { "split", Status::inserted, "budget", "review", "Mail", 4, {}, 9 },
        { "numbers", Status::inserted, "the 2024 report", {}, "Mail", 4, {}, 10 },
        { "rare", Status::inserted, "a zq pair", {}, "Mail", 4, {}, 11 },
        { "emoji", Status::inserted, "ok \U0001F600!", {}, "Mail", 4, {}, 12 },
        { "shortApp", Status::inserted, "x", {}, "Qt", 4, {}, 13 },
        { "quote", Status::inserted, {}, "say \"Z\"", {}, 4, {}, 14 },
    };
    for (const auto& session : sessions)
        addSession(*store, session);
    const auto folded = [](const QString& text) {
        QString out = text;
        for (QChar& c : out) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return out;
    };
    const auto likeMatches = [&](const DictationRecord& row, const QString& search) {
        for (const auto& column : { row.rawTranscript, row.cleanedTranscript, row.targetAppName }) {
            if (column && folded(*column).contains(folded(search)))
                return true;
        }
        return false;
    };
    const std::vector<DictationRecord> all = store->visibleRecords(std::nullopt, 100);
    const QStringList searches { "budget review", "udget revi", "budget, review", "BUDGET review",
        "get  rev", "t r", "budget review moved", "über straße", "Über Straße", "Über Str",
        "internationalization localizationlocalizationlocalization d",
        "ation localizationlocalizationlocal", "mail budget", "budget review ", " review",
        "2024 rep", "the 2024", "review budget", "budget r", "moved bu", "z", "Z", "zq", "ZQ", "q",
        "e", "ü", "Ü", "ß", "ai", "qt", "\U0001F600", "\U0001F600!", "t ", " r", "4", "\"", "\"z",
        "%", "_" };
    for (const QString& search : searches) {
        std::vector<QString> expected;
        for (const DictationRecord& row : all) {
            if (likeMatches(row, search))
                expected.push_back(names({ row }).front());
        }
        EXPECT_EQ(names(store->visibleRecords(search, 100)), expected)
            << "search: " << search.toStdString();
    }
}

// A database of the previous version, with rows in it, gets the word-pair index built from them
// and kept from then on; what it found before it still finds.
TEST_F(HistoryStoreTest, AnOlderDatabaseGetsItsWordPairIndexBuilt)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    addSession(*store, { "first", Status::inserted, "the budget review moved", {}, "Mail", 4 });
    addSession(*store, { "second", Status::inserted, "a budget reviewer", {}, "Mail", 4, {}, 1 });
    store.reset();
    {
        // The previous version's file: no word-pair index, its rows written without one.
        RawDb raw(dbPath);
        ASSERT_TRUE(HistoryWordPairs::registerTokenizer(raw.db));
        ASSERT_EQ(raw.exec("DROP TRIGGER dictation_pairs_insert; DROP TRIGGER "
                           "dictation_pairs_delete; DROP TRIGGER dictation_pairs_update; "
                           "DROP TABLE dictation_pairs; "
                           "DELETE FROM schema_migrations WHERE identifier = 'v5-wordPairs';"),
            SQLITE_OK);
    }
    {
        RawDb old(dbPath);
        // The letter index came later; its triggers still need their tokenizer.
        ASSERT_TRUE(HistoryLetterPairs::registerTokenizer(old.db));
        ASSERT_EQ(old.exec("UPDATE dictation SET rawTranscript = 'budget review again' "
                           "WHERE rawTranscript = 'a budget reviewer'"),
            SQLITE_OK);
    }
    store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(names(store->visibleRecords(QStringLiteral("budget review"), 10)),
        (std::vector<QString> { "second", "first" }));
    EXPECT_EQ(names(store->visibleRecords(QStringLiteral("review again"), 10)),
        std::vector<QString> { "second" });
    {
        RawDb raw(dbPath);
        ASSERT_TRUE(HistoryWordPairs::registerTokenizer(raw.db));
        EXPECT_EQ(raw.column("SELECT count(*) FROM dictation_pairs "
                             "WHERE dictation_pairs MATCH '\"budget review\"'"),
            QStringList { "2" });
        EXPECT_EQ(raw.column("SELECT identifier FROM schema_migrations ORDER BY rowid").last(),
            QStringLiteral("v5-wordPairs"));
    }
    // Rows keep changing through it.
    addSession(*store, { "third", Status::inserted, "budget review later", {}, {}, 4, {}, 2 });
    EXPECT_EQ(names(store->visibleRecords(QStringLiteral("review later"), 10)),
        std::vector<QString> { "third" });
    store->deleteRecord(idOf("third"), false);
    EXPECT_TRUE(store->visibleRecords(QStringLiteral("review later"), 10).empty());
}

// A database of the previous version gets its letter index built from its rows, and kept.
TEST_F(HistoryStoreTest, AnOlderDatabaseGetsItsLetterIndexBuilt)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    addSession(*store, { "first", Status::inserted, "a zq pair", {}, "Mail", 4 });
    store.reset();
    {
        RawDb raw(dbPath);
        ASSERT_TRUE(HistoryLetterPairs::registerTokenizer(raw.db));
        ASSERT_EQ(raw.exec("DROP TRIGGER dictation_letters_insert; DROP TRIGGER "
                           "dictation_letters_delete; DROP TRIGGER dictation_letters_update; "
                           "DROP TABLE dictation_letters; "
                           "DELETE FROM schema_migrations WHERE identifier = 'v6-letterPairs';"),
            SQLITE_OK);
    }
    store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(
        names(store->visibleRecords(QStringLiteral("zq"), 10)), std::vector<QString> { "first" });
    addSession(*store, { "second", Status::inserted, "Zq again", {}, {}, 4, {}, 1 });
    EXPECT_EQ(names(store->visibleRecords(QStringLiteral("zQ"), 10)),
        (std::vector<QString> { "second", "first" }));
    store->deleteRecord(idOf("second"), false);
    {
        RawDb raw(dbPath);
        ASSERT_TRUE(HistoryLetterPairs::registerTokenizer(raw.db));
        EXPECT_EQ(raw.column("SELECT count(*) FROM dictation_letters "
                             "WHERE dictation_letters MATCH '\"zq\"'"),
            QStringList { "1" });
    }
}

TEST(HistoryStoreDates, StoredDatesReadByPosition)
{
    struct Case
    {
        const char* text;
        QDateTime expected; // invalid: refused
    };
    const std::vector<Case> cases {
        { "2026-03-02 09:30:00.123", QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0, 123), Qt::UTC) },
        { "2026-03-02 09:30:00", QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC) },
        { "0001-01-01 00:00:00.000", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC) },
        { "9999-12-31 23:59:59.999",
            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC) },
        { "2026-02-30 09:30:00.000", {} },
        { "2026-03-02 24:00:00.000", {} },
        { "2026-03-02T09:30:00.000", {} },
        { "2026-03-02 09:30:00.12", {} },
        { "2026-03-02 09:30", {} },
        { "2026-3-02 09:30:00.000", {} },
        { "２０２６-03-02 09:30:00", {} },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryStore::parseStoredDate(QString::fromUtf8(c.text)), c.expected) << c.text;
    const QDateTime date(QDate(2026, 3, 2), QTime(9, 30, 0, 7), Qt::UTC);
    EXPECT_EQ(HistoryStore::parseStoredDate(HistoryStore::storedDate(date)), date);
}

// A UTC time that is also a local wall time the clocks skip over.
TEST_F(HistoryStoreTest, ARowInTheLocalClocksForwardGapReadsBack)
{
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    struct Case
    {
        const char* zone;
        QDateTime startedAt;
    };
    const std::vector<Case> cases {
        { "Europe/Berlin", QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC) },
        { "America/New_York", QDateTime(QDate(2026, 3, 8), QTime(2, 30, 0, 250), Qt::UTC) },
    };
    for (const Case& c : cases) {
        qputenv("TZ", c.zone);
        tzset();
        QFile::remove(dbPath);
        auto store = openStore();
        ASSERT_TRUE(store);
        SessionMeta meta = metaFor({ "a", Status::inserted, "text" });
        meta.startedAt = c.startedAt;
        store->upsert(meta, recordings + QStringLiteral("/a"));
        const auto rows = store->visibleRecords(std::nullopt, 10);
        ASSERT_EQ(rows.size(), 1u) << c.zone;
        EXPECT_EQ(rows[0].startedAt, c.startedAt) << c.zone;
        EXPECT_EQ(store->unfinished().size(), 0u);
    }
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST_F(HistoryStoreTest, StatisticsFollowChangesFromEveryConnection)
{
    auto first = openStore();
    auto second = openStore();
    ASSERT_TRUE(first && second);
    first->upsert(metaFor({ "a", Status::inserted, {}, "one two", {}, 30 }),
        recordings + QStringLiteral("/a"));
    EXPECT_EQ(first->stats(false), (HistoryStore::Stats { 2, 1, 4 }));
    EXPECT_EQ(first->stats(true), (HistoryStore::Stats { 2, 1, 4 }));

    const SessionMeta other = metaFor({ "b", Status::inserted, {}, "three four five six", {}, 30 });
    second->upsert(other, recordings + QStringLiteral("/b"));
    EXPECT_EQ(first->stats(false), (HistoryStore::Stats { 6, 2, 6 }));

    SessionMeta agent = metaFor({ "c", Status::inserted, {}, "seven", {}, 60, "agent_edit" });
    first->upsert(agent, recordings + QStringLiteral("/c"));
    EXPECT_EQ(first->stats(false), (HistoryStore::Stats { 7, 3, 3 }));
    EXPECT_EQ(first->stats(true), (HistoryStore::Stats { 6, 2, 6 }));

    first->deleteRecord(SessionMeta::idText(other.id), false);
    EXPECT_EQ(first->stats(true), (HistoryStore::Stats { 2, 1, 4 }));
    second->deleteAll(false);
    EXPECT_EQ(first->stats(false), (HistoryStore::Stats {}));
}

TEST_F(HistoryStoreTest, AnUpsertThatMetTheLockIsWrittenLater)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    test::LogCapture log;
    SessionMeta blocked = metaFor({ "blocked", Status::inserted, "kept for later" });
    {
        RawDb other(dbPath);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store->upsert(blocked, recordings + QStringLiteral("/blocked"));
        other.exec("ROLLBACK");
    }
    EXPECT_TRUE(log.contains(QStringLiteral("HistoryStore: upsert failed: ")));
    EXPECT_EQ(notifications, 0);

    store->upsert(metaFor({ "next", Status::inserted, "next one", {}, {}, {}, {}, 1 }),
        recordings + QStringLiteral("/next"));
    EXPECT_EQ(store->visibleRecords(std::nullopt, 10).size(), 2u);
    EXPECT_EQ(notifications, 2);

    // A row deleted while it waited is not brought back.
    SessionMeta gone = metaFor({ "gone", Status::inserted, "deleted meanwhile" });
    {
        RawDb other(dbPath);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store->upsert(gone, recordings + QStringLiteral("/gone"));
        other.exec("ROLLBACK");
    }
    store->deleteRecord(SessionMeta::idText(gone.id), false);
    store->upsert(blocked, recordings + QStringLiteral("/blocked"));
    EXPECT_EQ(store->visibleRecords(std::nullopt, 10).size(), 2u);
}

// No other write came after the blocked one: it waited in memory, and was lost at quit.
TEST_F(HistoryStoreTest, AnUpsertThatMetTheLockLandsOnItsOwnOrIsNamedAtClose)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const SessionMeta blocked = metaFor({ "blocked", Status::inserted, "waited for the lock" });
    const QString id = SessionMeta::idText(blocked.id);
    {
        RawDb other(dbPath);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store->upsert(blocked, recordings + QStringLiteral("/blocked"));
        other.exec("ROLLBACK");
    }
    RawDb outside(dbPath);
    const std::string select = "SELECT id FROM dictation WHERE id = '" + id.toStdString() + "'";
    EXPECT_TRUE(test::spinUntil(
        [&] { return outside.column(select.c_str()) == QStringList { id } && notifications == 1; },
        30000));

    // Still locked when the store closes: the row is named in the log, not dropped in silence.
    const SessionMeta last = metaFor({ "last", Status::inserted, "never stored" });
    test::LogCapture log;
    {
        RawDb other(dbPath);
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store->upsert(last, recordings + QStringLiteral("/last"));
        store.reset();
        other.exec("ROLLBACK");
    }
    EXPECT_TRUE(log.contains(
        QStringLiteral("HistoryStore: %1 could not be stored").arg(SessionMeta::idText(last.id))));
}

// A history file deleted without its log: the log holds another database's last writes, kept
// aside, never taken up by the new file nor deleted by its open.
TEST_F(HistoryStoreTest, AStrayLogBesideANewFileIsSetAsideNotReplayed)
{
    const QString oldPath = m_dir.filePath(QStringLiteral("old/history.sqlite"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("old"))));
    {
        auto old = HistoryStore::open(oldPath, recordings);
        ASSERT_TRUE(old.has_value());
        addSession(**old, { "old", Status::inserted, "from the deleted database" });
        // Copied while the store is open: its pages are in the log, not yet in the file.
        for (const char* suffix : { "-wal", "-shm" })
            ASSERT_TRUE(
                QFile::copy(oldPath + QLatin1String(suffix), dbPath + QLatin1String(suffix)))
                << suffix;
    }
    ASSERT_FALSE(QFileInfo::exists(dbPath));

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 10).empty());
    EXPECT_EQ(QDir(m_dir.path())
                  .entryList({ QStringLiteral("history.stray-*.sqlite-wal"),
                      QStringLiteral("history.stray-*.sqlite-shm") })
                  .size(),
        2);
}

class HistoryStoreDamageTest : public HistoryStoreTest
{
protected:
    static constexpr int kSessions = 40;

    void fillFolders()
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        for (int i = 0; i < kSessions; ++i) {
            addSession(*store,
                { QStringLiteral("s%1").arg(i), Status::inserted,
                    QStringLiteral("words of session %1 ").arg(i).repeated(20), {}, "Mail", 3, {},
                    i });
        }
        ASSERT_EQ(store->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions));
    }
    // Garbage over every page but the first.
    void damagePages()
    {
        {
            RawDb raw(dbPath);
            ASSERT_EQ(raw.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
        }
        QFile file(dbPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 4 * 4096);
        file.seek(4096);
        file.write(QByteArray(int(file.size()) - 4096, '\xab'));
    }
    size_t corruptFiles() const
    {
        return QDir(m_dir.path()).entryList({ QStringLiteral("history.corrupt-*.sqlite") }).size();
    }
};

TEST_F(HistoryStoreDamageTest, ADamagedPageBehindAnIntactFirstPageIsSetAsideAtOpen)
{
    fillFolders();
    damagePages();
    test::LogCapture log;
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(log.contains(QStringLiteral("— quarantining and recreating index")));
    EXPECT_EQ(corruptFiles(), 1u);
    store->reindex(recordings);
    EXPECT_EQ(store->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions));
    EXPECT_EQ(store->visibleRecords(QStringLiteral("session 17 "), 1000).size(), 1u);
}

TEST_F(HistoryStoreDamageTest, AnotherDatabasesLogBesideTheFileIsSetAside)
{
    fillFolders();
    const QString otherPath = m_dir.filePath(QStringLiteral("other.sqlite"));
    RawDb other(otherPath);
    ASSERT_EQ(other.exec("PRAGMA journal_mode = WAL"), SQLITE_OK);
    ASSERT_EQ(other.exec("PRAGMA wal_autocheckpoint = 0"), SQLITE_OK);
    ASSERT_EQ(
        other.exec("CREATE TABLE t (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM n WHERE i < 60) INSERT INTO t SELECT randomblob(900) FROM n"),
        SQLITE_OK);
    ASSERT_EQ(other.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    ASSERT_EQ(other.exec("UPDATE t SET x = randomblob(900) WHERE rowid % 7 = 0; "
                         "CREATE TABLE u (y)"),
        SQLITE_OK);
    QFile::remove(dbPath + QStringLiteral("-wal"));
    QFile::remove(dbPath + QStringLiteral("-shm"));
    ASSERT_TRUE(QFile::copy(otherPath + QStringLiteral("-wal"), dbPath + QStringLiteral("-wal")));

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(corruptFiles(), 1u);
    store->reindex(recordings);
    EXPECT_EQ(store->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions));
}

TEST_F(HistoryStoreDamageTest, DamageMetByALaterStatementIsSetAsideAndRefilled)
{
    fillFolders();
    auto store = openStore();
    ASSERT_TRUE(store);
    damagePages();
    {
        // A change through another connection makes the store read the pages again.
        RawDb raw(dbPath);
        raw.exec("CREATE TABLE poke (x)");
    }
    test::LogCapture log;
    store->upsert(metaFor({ "late", Status::inserted, "after the damage" }),
        recordings + QStringLiteral("/late-not-on-disk"));
    store->visibleRecords(std::nullopt, 1000);
    EXPECT_TRUE(log.contains(QStringLiteral("the database is damaged")));
    EXPECT_EQ(corruptFiles(), 1u);
    // Refilled from the folders: the row whose folder never existed is not among them.
    EXPECT_EQ(store->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions));
    store->upsert(metaFor({ "late", Status::inserted, "after the damage" }),
        recordings + QStringLiteral("/s0"));
    EXPECT_EQ(store->visibleRecords(QStringLiteral("after the"), 10).size(), 1u);

    // A second store on the file sets aside nothing more: the fresh file is already in place.
    auto second = openStore();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions + 1));
    EXPECT_EQ(corruptFiles(), 1u);
}

// The page check reads the whole file (a quarter of a second at 100,000 sessions): a file with
// every migration in place opens without it, and the check runs beside the store.
TEST_F(HistoryStoreDamageTest, TheOpenAnswersWhileThePageCheckRunsOnItsOwnThread)
{
    fillFolders();
    test::Gate gate;
    std::thread::id checking;
    test::LogCapture log;
    auto opened = HistoryStore::open(dbPath, recordings, [&] {
        checking = std::this_thread::get_id();
        gate.wait();
    });
    ASSERT_TRUE(opened);
    auto store = *opened;
    ASSERT_TRUE(gate.hasWaiter());
    EXPECT_NE(checking, std::this_thread::get_id());
    addSession(*store, { "while checking", Status::inserted, "answered at once" });
    EXPECT_EQ(store->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions + 1));
    gate.open();
    store.reset();
    EXPECT_FALSE(log.contains(QStringLiteral("the check after start"))) << "a sound file";
    EXPECT_EQ(corruptFiles(), 0u);
}

TEST_F(HistoryStoreDamageTest, DamageOnlyThePageCheckFindsIsSetAsideAfterTheOpen)
{
    fillFolders();
    {
        RawDb raw(dbPath);
        ASSERT_EQ(raw.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    }
    {
        // The last pages hold rows and the search index, far from the record of migrations.
        QFile file(dbPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 16 * 4096);
        file.seek(file.size() - 3 * 4096);
        file.write(QByteArray(3 * 4096, '\xab'));
    }
    ASSERT_NE(RawDb(dbPath).column("PRAGMA quick_check"), QStringList { QStringLiteral("ok") });

    test::Gate gate;
    test::LogCapture log;
    auto opened = HistoryStore::open(dbPath, recordings, [&] { gate.wait(); });
    ASSERT_TRUE(opened);
    auto store = *opened;
    ASSERT_TRUE(gate.hasWaiter());
    EXPECT_EQ(corruptFiles(), 0u) << "the open did not wait for the check";
    gate.open();
    store->waitForCheck();
    EXPECT_EQ(corruptFiles(), 1u);
    EXPECT_EQ(store->visibleRecords(std::nullopt, 1000).size(), size_t(kSessions))
        << "refilled from the folders";
    EXPECT_TRUE(log.contains(QStringLiteral("the check after start found damage")));
    EXPECT_TRUE(log.contains(QStringLiteral("the database is damaged — quarantining")));
}

TEST_F(HistoryStoreTest, ReindexNeverReadsThroughALink)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const SessionMeta foreign = metaFor({ "foreign", Status::inserted, "not ours" });
    ASSERT_TRUE(foreign.write(outside));
    ASSERT_TRUE(QFile::link(outside, recordings + QStringLiteral("/linked-folder")));
    ASSERT_TRUE(QDir().mkpath(recordings + QStringLiteral("/linked-meta")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/meta.json"),
        recordings + QStringLiteral("/linked-meta/meta.json")));
    addSession(*store, { "real", Status::inserted, "ours" });
    store->deleteAll(false);

    store->reindex(recordings);
    EXPECT_EQ(names(store->visibleRecords(std::nullopt, 10)), std::vector<QString> { "real" });
}

TEST_F(HistoryStoreTest, TheDatabaseIsCreatedPrivate)
{
    const QString folder = m_dir.filePath(QStringLiteral("fresh/root"));
    dbPath = folder + QStringLiteral("/history.sqlite");
    auto store = openStore();
    ASSERT_TRUE(store);
    store->upsert(metaFor({ "a", Status::inserted, "text" }), recordings + QStringLiteral("/a"));
    auto mode = [](const QString& path) {
        struct stat info;
        return stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                     : -1;
    };
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(m_dir.filePath(QStringLiteral("fresh"))), 0700);
    for (const char* suffix : { "", "-wal", "-shm" })
        EXPECT_EQ(mode(dbPath + QLatin1String(suffix)), 0600) << suffix;
}

} // namespace
} // namespace lumavert
