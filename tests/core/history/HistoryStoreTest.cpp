#include "core/history/HistoryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "tests/core/history/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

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
        (QStringList { QStringLiteral("v1"), QStringLiteral("v2-errorMessage") }));
    EXPECT_EQ(
        raw.column("SELECT name FROM pragma_table_info('dictation') ORDER BY cid").size(), 12);
    EXPECT_TRUE(store->visibleRecords(std::nullopt, 10).empty());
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
    store.reset();
    store = openStore(); // a second open applies nothing again
    ASSERT_TRUE(store);
    RawDb raw(dbPath);
    EXPECT_EQ(raw.column("SELECT identifier FROM schema_migrations ORDER BY rowid"),
        (QStringList { QStringLiteral("v1"), QStringLiteral("v2-errorMessage") }));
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

} // namespace
} // namespace lumavert
