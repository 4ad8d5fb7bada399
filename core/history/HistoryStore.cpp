#include "core/history/HistoryStore.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/HistoryLetterPairs.h"
#include "core/history/HistoryWordPairs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <functional>

#include <sqlite3.h>
#include <sys/stat.h>

namespace lumavert {
namespace {

// Two stores may share the file; a writer waits this long for the other's lock.
constexpr int kBusyTimeoutMs = 2000;
// Rows that met the lock are tried again this often, for about five minutes.
constexpr int kBusyRetryPauseMs = 500;
constexpr int kBusyRetries = 600;
// Reads go through a mapping of this much of the file, three times what 100,000 sessions fill
// (about 320 MiB); only the pages a query touches are read in, and the system may drop them.
constexpr qint64 kMappedBytes = qint64(1) << 30;

const QString kColumns = QStringLiteral(
    "id, folder, startedAt, status, targetAppName, targetAppBundleID, durationSeconds, "
    "rawTranscript, cleanedTranscript, errorCode, errorMessage, pipelineSeconds, onDeviceModel");

const QString kRebuildSearch
    = QStringLiteral("INSERT INTO dictation_search (dictation_search) VALUES ('rebuild')");
const QString kRebuildPairs
    = QStringLiteral("INSERT INTO dictation_pairs (dictation_pairs) VALUES ('rebuild')");
const QString kRebuildLetters
    = QStringLiteral("INSERT INTO dictation_letters (dictation_letters) VALUES ('rebuild')");

// Milliseconds since 1970 of a stored start time, in exact integer arithmetic.
const QString kMilliseconds = QStringLiteral(
    "(CAST(strftime('%s', %1) AS INTEGER) * 1000 + CAST(substr(%1, 21, 3) AS INTEGER))");

struct Migration
{
    QString identifier;
    QStringList statements;
    // Work SQL cannot do, run after the statements.
    std::function<SqliteResult<void>(SqliteDatabase&)> then = nullptr;
};

// Words are counted once, when a row is written, so that the totals need no transcript.
SqliteResult<void> countExistingWords(SqliteDatabase& db)
{
    auto select = db.prepare(QStringLiteral(
        "SELECT rowid, cleanedTranscript FROM dictation WHERE cleanedTranscript IS NOT NULL"));
    if (!select)
        return tl::make_unexpected(select.error());
    auto update = db.prepare(QStringLiteral("UPDATE dictation SET wordCount = ? WHERE rowid = ?"));
    if (!update)
        return tl::make_unexpected(update.error());
    for (;;) {
        auto row = select->step();
        if (!row)
            return tl::make_unexpected(row.error());
        if (!*row)
            return {};
        update->reset();
        update->bind(1, qint64(Text::whitespaceWordCount(select->text(1))))
            .bind(2, select->integer(0));
        if (auto done = update->run(); !done)
            return done;
    }
}

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> list {
        { QStringLiteral("v1"),
            {
                QStringLiteral("CREATE TABLE dictation ("
                               "id TEXT NOT NULL PRIMARY KEY, "
                               "folder TEXT NOT NULL, "
                               "startedAt DATETIME NOT NULL, "
                               "status TEXT NOT NULL, "
                               "targetAppName TEXT, "
                               "targetAppBundleID TEXT, "
                               "durationSeconds DOUBLE, "
                               "rawTranscript TEXT, "
                               "cleanedTranscript TEXT, "
                               "errorCode TEXT, "
                               "pipelineSeconds DOUBLE)"),
                QStringLiteral("CREATE INDEX dictation_on_startedAt ON dictation(startedAt)"),
                QStringLiteral("CREATE INDEX dictation_on_status ON dictation(status)"),
            } },
        { QStringLiteral("v2-errorMessage"),
            { QStringLiteral("ALTER TABLE dictation ADD COLUMN errorMessage TEXT") } },
        // Substring search over the searched columns. The index's rowid is `searchOrder`: the
        // start time in milliseconds, times 1000, plus a tie-breaker, so that the index itself
        // is read newest first and stops at the page's limit.
        { QStringLiteral("v3-search"),
            {
                QStringLiteral("ALTER TABLE dictation ADD COLUMN searchOrder INTEGER"),
                QStringLiteral("UPDATE dictation SET searchOrder = ordered.searchOrder FROM ("
                               "SELECT rowid AS row, milliseconds * 1000 + row_number() OVER "
                               "(PARTITION BY milliseconds ORDER BY rowid) - 1 AS searchOrder "
                               "FROM (SELECT rowid, COALESCE(")
                    + kMilliseconds.arg(QStringLiteral("startedAt"))
                    + QStringLiteral(", 0) AS milliseconds FROM dictation)) AS ordered "
                                     "WHERE dictation.rowid = ordered.row"),
                QStringLiteral(
                    "CREATE UNIQUE INDEX dictation_on_searchOrder ON dictation(searchOrder)"),
                QStringLiteral("CREATE VIRTUAL TABLE dictation_search USING fts5("
                               "rawTranscript, cleanedTranscript, targetAppName, "
                               "content='dictation', content_rowid='searchOrder', "
                               "tokenize='trigram')"),
                QStringLiteral("CREATE TRIGGER dictation_search_insert AFTER INSERT ON dictation "
                               "BEGIN INSERT INTO dictation_search "
                               "(rowid, rawTranscript, cleanedTranscript, targetAppName) VALUES "
                               "(new.searchOrder, new.rawTranscript, new.cleanedTranscript, "
                               "new.targetAppName); END"),
                QStringLiteral("CREATE TRIGGER dictation_search_delete AFTER DELETE ON dictation "
                               "BEGIN INSERT INTO dictation_search (dictation_search, rowid, "
                               "rawTranscript, cleanedTranscript, targetAppName) VALUES "
                               "('delete', old.searchOrder, old.rawTranscript, "
                               "old.cleanedTranscript, old.targetAppName); END"),
                QStringLiteral(
                    "CREATE TRIGGER dictation_search_update AFTER UPDATE OF searchOrder, "
                    "rawTranscript, cleanedTranscript, targetAppName ON dictation "
                    "BEGIN INSERT INTO dictation_search (dictation_search, rowid, "
                    "rawTranscript, cleanedTranscript, targetAppName) VALUES "
                    "('delete', old.searchOrder, old.rawTranscript, old.cleanedTranscript, "
                    "old.targetAppName); "
                    "INSERT INTO dictation_search "
                    "(rowid, rawTranscript, cleanedTranscript, targetAppName) VALUES "
                    "(new.searchOrder, new.rawTranscript, new.cleanedTranscript, "
                    "new.targetAppName); "
                    "END"),
                kRebuildSearch,
            } },
        { QStringLiteral("v4-wordCount"),
            {
                QStringLiteral("ALTER TABLE dictation ADD COLUMN wordCount INTEGER"),
                // Covers the totals' query: it never reads a row of the table.
                QStringLiteral("CREATE INDEX dictation_for_stats ON dictation(errorCode, "
                               "wordCount, durationSeconds) WHERE cleanedTranscript IS NOT NULL"),
            },
            countExistingWords },
        // Searches of several words: the word-pair index (HistoryWordPairs), kept like the
        // trigram one and read newest first the same way. It stores no positions: each term
        // is looked up on its own.
        { QStringLiteral("v5-wordPairs"),
            {
                QStringLiteral("CREATE VIRTUAL TABLE dictation_pairs USING fts5("
                               "rawTranscript, cleanedTranscript, targetAppName, "
                               "content='dictation', content_rowid='searchOrder', "
                               "tokenize='")
                    + QLatin1String(HistoryWordPairs::tokenizerName)
                    + QStringLiteral("', detail=none)"),
                QStringLiteral("CREATE TRIGGER dictation_pairs_insert AFTER INSERT ON dictation "
                               "BEGIN INSERT INTO dictation_pairs "
                               "(rowid, rawTranscript, cleanedTranscript, targetAppName) VALUES "
                               "(new.searchOrder, new.rawTranscript, new.cleanedTranscript, "
                               "new.targetAppName); END"),
                QStringLiteral("CREATE TRIGGER dictation_pairs_delete AFTER DELETE ON dictation "
                               "BEGIN INSERT INTO dictation_pairs (dictation_pairs, rowid, "
                               "rawTranscript, cleanedTranscript, targetAppName) VALUES "
                               "('delete', old.searchOrder, old.rawTranscript, "
                               "old.cleanedTranscript, old.targetAppName); END"),
                QStringLiteral(
                    "CREATE TRIGGER dictation_pairs_update AFTER UPDATE OF searchOrder, "
                    "rawTranscript, cleanedTranscript, targetAppName ON dictation "
                    "BEGIN INSERT INTO dictation_pairs (dictation_pairs, rowid, "
                    "rawTranscript, cleanedTranscript, targetAppName) VALUES "
                    "('delete', old.searchOrder, old.rawTranscript, old.cleanedTranscript, "
                    "old.targetAppName); "
                    "INSERT INTO dictation_pairs "
                    "(rowid, rawTranscript, cleanedTranscript, targetAppName) VALUES "
                    "(new.searchOrder, new.rawTranscript, new.cleanedTranscript, "
                    "new.targetAppName); "
                    "END"),
                kRebuildPairs,
            } },
        // Searches of one and two characters: their letters (HistoryLetterPairs), kept and read
        // the same way, so that a rare letter is not a walk through every row.
        { QStringLiteral("v6-letterPairs"),
            {
                QStringLiteral("CREATE VIRTUAL TABLE dictation_letters USING fts5("
                               "rawTranscript, cleanedTranscript, targetAppName, "
                               "content='dictation', content_rowid='searchOrder', "
                               "tokenize='")
                    + QLatin1String(HistoryLetterPairs::tokenizerName)
                    + QStringLiteral("', detail=none)"),
                QStringLiteral("CREATE TRIGGER dictation_letters_insert AFTER INSERT ON dictation "
                               "BEGIN INSERT INTO dictation_letters "
                               "(rowid, rawTranscript, cleanedTranscript, targetAppName) VALUES "
                               "(new.searchOrder, new.rawTranscript, new.cleanedTranscript, "
                               "new.targetAppName); END"),
                QStringLiteral("CREATE TRIGGER dictation_letters_delete AFTER DELETE ON dictation "
                               "BEGIN INSERT INTO dictation_letters (dictation_letters, rowid, "
                               "rawTranscript, cleanedTranscript, targetAppName) VALUES "
                               "('delete', old.searchOrder, old.rawTranscript, "
                               "old.cleanedTranscript, old.targetAppName); END"),
                QStringLiteral(
                    "CREATE TRIGGER dictation_letters_update AFTER UPDATE OF searchOrder, "
                    "rawTranscript, cleanedTranscript, targetAppName ON dictation "
                    "BEGIN INSERT INTO dictation_letters (dictation_letters, rowid, "
                    "rawTranscript, cleanedTranscript, targetAppName) VALUES "
                    "('delete', old.searchOrder, old.rawTranscript, old.cleanedTranscript, "
                    "old.targetAppName); "
                    "INSERT INTO dictation_letters "
                    "(rowid, rawTranscript, cleanedTranscript, targetAppName) VALUES "
                    "(new.searchOrder, new.rawTranscript, new.cleanedTranscript, "
                    "new.targetAppName); "
                    "END"),
                kRebuildLetters,
            } },
        { QStringLiteral("v7-onDeviceModel"),
            { QStringLiteral("ALTER TABLE dictation ADD COLUMN onDeviceModel TEXT") } },
    };
    return list;
}

void notifyChanged()
{
    NotificationCenter::defaultCenter().post(HistoryStore::historyChangedName);
}

SqliteError damaged(const QString& message)
{
    return SqliteError { SQLITE_CORRUPT, SQLITE_CORRUPT, message };
}

// Reads every page: a damaged page deep in the file, or another database's log beside it,
// shows here rather than in the first write that lands on it.
SqliteResult<void> quickCheck(SqliteDatabase& db)
{
    auto check = db.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check)
        return tl::make_unexpected(check.error());
    auto row = check->step();
    if (!row)
        return tl::make_unexpected(row.error());
    if (!*row || check->text(0) != QLatin1String("ok"))
        return tl::make_unexpected(
            damaged(QStringLiteral("quick_check: %1")
                        .arg(*row ? check->text(0) : QStringLiteral("no answer"))));
    return {};
}

SqliteResult<SqliteDatabase> openConfigured(const QString& path, bool probe)
{
    // SQLite gives its log and shared memory the mode of the database file.
    FileLayout::createPrivateFile(path);
    auto db = SqliteDatabase::open(path);
    if (!db)
        return db;
    // The word-pair and letter indexes' triggers and queries need their tokenizers on every
    // connection.
    if (!HistoryWordPairs::registerTokenizer(db->handle())
        || !HistoryLetterPairs::registerTokenizer(db->handle()))
        return tl::make_unexpected(SqliteError { SQLITE_ERROR, SQLITE_ERROR,
            QStringLiteral("the search tokenizers could not be registered") });
    db->setBusyTimeout(kBusyTimeoutMs);
    // A search whose rows lie far apart touches a page per row: mapped, none is a read call
    // and a copy into SQLite's own small cache.
    for (const QString& pragma : { QStringLiteral("PRAGMA journal_mode = WAL"),
             QStringLiteral("PRAGMA synchronous = NORMAL"),
             QStringLiteral("PRAGMA mmap_size = %1").arg(kMappedBytes) }) {
        if (auto done = db->execute(pragma); !done)
            return tl::make_unexpected(done.error());
    }
    if (probe) {
        if (auto done = quickCheck(*db); !done)
            return tl::make_unexpected(done.error());
    }
    return db;
}

// The identifiers recorded in schema_migrations.
SqliteResult<QSet<QString>> appliedMigrations(SqliteDatabase& db)
{
    auto applied = db.prepare(QStringLiteral("SELECT identifier FROM schema_migrations"));
    if (!applied)
        return tl::make_unexpected(applied.error());
    QSet<QString> done;
    for (;;) {
        auto row = applied->step();
        if (!row)
            return tl::make_unexpected(row.error());
        if (!*row)
            break;
        done.insert(applied->text(0));
    }
    return done;
}

// Whether every migration is recorded already: the open then writes nothing, and the page check
// may run after start.
SqliteResult<bool> isCurrent(SqliteDatabase& db)
{
    auto table = db.prepare(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'"));
    if (!table)
        return tl::make_unexpected(table.error());
    auto found = table->step();
    if (!found)
        return tl::make_unexpected(found.error());
    if (!*found || table->integer(0) == 0)
        return false;
    const auto done = appliedMigrations(db);
    if (!done)
        return tl::make_unexpected(done.error());
    for (const Migration& migration : migrations()) {
        if (!done->contains(migration.identifier))
            return false;
    }
    return true;
}

// A file the migrations would write into (new, older, or read through another database's log)
// is checked first; a current one opens at once and `checkLater` says its check is still due.
SqliteResult<SqliteDatabase> openForStart(const QString& path, bool& checkLater)
{
    checkLater = false;
    auto db = openConfigured(path, false);
    if (!db)
        return db;
    auto current = isCurrent(*db);
    if (!current)
        return tl::make_unexpected(current.error());
    if (*current) {
        checkLater = true;
        return db;
    }
    if (auto done = quickCheck(*db); !done)
        return tl::make_unexpected(done.error());
    return db;
}

// A log or shared memory left beside a file that is not there (the database was deleted or
// moved without them) belongs to another database, whose last writes it may hold: it is set
// aside for a look rather than taken up, or silently deleted, by the new file's open.
void setAsideStrayLogs(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return;
    const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
    for (const QString& suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        const QString side = path + suffix;
        const QFileInfo sideInfo(side);
        if (!sideInfo.exists() && !sideInfo.isSymLink())
            continue;
        const QString target = info.dir().filePath(info.completeBaseName()
            + QStringLiteral(".stray-") + stamp + QStringLiteral(".sqlite") + suffix);
        if (!QFile::rename(side, target))
            QFile::remove(side);
        qCWarning(Log::history).noquote()
            << QStringLiteral("HistoryStore: a stray %1 beside a new database was set aside")
                   .arg(suffix);
    }
}

// Only a regular file holds a database: a pipe would block the open for good, and a folder or
// a device never holds one. Such a thing, or a link to one, is set aside as a damaged file is,
// looked at without opening it.
void setAsideIfNoFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat found
    {
    };
    if (::lstat(name.constData(), &found) != 0)
        return;
    if (S_ISLNK(found.st_mode) && ::stat(name.constData(), &found) != 0)
        return;
    if (S_ISREG(found.st_mode))
        return;
    qCCritical(Log::history).noquote()
        << QStringLiteral("HistoryStore: the database is not a file — quarantining and "
                          "recreating index");
    HistoryStore::quarantine(path, QDateTime::currentSecsSinceEpoch());
}

SqliteResult<SqliteDatabase> openDatabase(const QString& path, bool& checkLater)
{
    setAsideIfNoFile(path);
    setAsideStrayLogs(path);
    auto db = openForStart(path, checkLater);
    if (!db && !db.error().isCorruption()) {
        qCWarning(Log::history).noquote()
            << QStringLiteral("HistoryStore: open failed (%1) — retrying").arg(db.error().text());
        db = openForStart(path, checkLater);
        if (!db && !db.error().isCorruption())
            return db;
    }
    if (db)
        return db;
    qCCritical(Log::history).noquote()
        << QStringLiteral("HistoryStore: open failed (%1) — quarantining and recreating index")
               .arg(db.error().text());
    HistoryStore::quarantine(path, QDateTime::currentSecsSinceEpoch());
    checkLater = false;
    return openConfigured(path, false);
}

SqliteResult<void> migrate(SqliteDatabase& db)
{
    return db.transaction(SqliteDatabase::TransactionMode::immediate, [&]() -> SqliteResult<void> {
        if (auto done = db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations "
                                                  "(identifier TEXT NOT NULL PRIMARY KEY)"));
            !done)
            return done;
        const auto done = appliedMigrations(db);
        if (!done)
            return tl::make_unexpected(done.error());
        for (const Migration& migration : migrations()) {
            if (done->contains(migration.identifier))
                continue;
            for (const QString& sql : migration.statements) {
                if (auto ran = db.execute(sql); !ran)
                    return ran;
            }
            if (migration.then) {
                if (auto ran = migration.then(db); !ran)
                    return ran;
            }
            auto record = db.prepare(
                QStringLiteral("INSERT INTO schema_migrations (identifier) VALUES (?)"));
            if (!record)
                return tl::make_unexpected(record.error());
            record->bind(1, migration.identifier);
            if (auto ran = record->run(); !ran)
                return ran;
        }
        return {};
    });
}

DictationRecord readRow(const SqliteStatement& row)
{
    DictationRecord record;
    record.id = row.text(0);
    record.folder = row.text(1);
    record.startedAt = HistoryStore::parseStoredDate(row.text(2));
    record.status = row.text(3);
    record.targetAppName = row.optionalText(4);
    record.targetAppBundleID = row.optionalText(5);
    record.durationSeconds = row.optionalReal(6);
    record.rawTranscript = row.optionalText(7);
    record.cleanedTranscript = row.optionalText(8);
    record.errorCode = row.optionalText(9);
    record.errorMessage = row.optionalText(10);
    record.pipelineSeconds = row.optionalReal(11);
    record.onDeviceModel = row.optionalText(12);
    return record;
}

bool isBlankSearch(const QString& text)
{
    // Spaces of any kind and tabs; a line break makes the search count.
    for (const QChar c : text) {
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

QString likePattern(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// The search text as one FTS5 phrase: with trigrams, a substring of one column.
QString searchPhrase(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

quint64 fileID(const QString& path)
{
    struct stat info;
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// Two digits and more from a fixed position; -1 when one is not a digit.
int digits(const QString& text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

QString qualifiedColumns()
{
    QStringList columns = kColumns.split(QStringLiteral(", "));
    for (QString& column : columns)
        column.prepend(QStringLiteral("dictation."));
    return columns.join(QStringLiteral(", "));
}

QString canonicalDirectory(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

HistoryStore::HistoryStore(Passkey, SqliteDatabase db, QString path, QString recordingsFolder)
    : m_db(std::move(db))
    , m_path(std::move(path))
    , m_recordingsFolder(std::move(recordingsFolder))
    , m_queue(QStringLiteral("ai.lumavert.mac.history"))
{
}

HistoryStore::~HistoryStore()
{
    m_closing = true;
    waitForCheck();
    m_queue.waitForDone();
    // The rows still waiting get one last try; the folders keep their records for the next
    // launch's reindex.
    m_queue.sync([this] {
        writePending();
        logUnstored();
    });
}

tl::expected<std::shared_ptr<HistoryStore>, HistoryStore::OpenError> HistoryStore::open(
    const QString& path, const QString& recordingsFolder, std::function<void()> beforeCheck)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!FileLayout::createPrivateFolder(folder))
        return tl::make_unexpected(
            OpenError { QStringLiteral("cannot create the folder %1").arg(folder), std::nullopt });
    bool checkLater = false;
    auto db = openDatabase(path, checkLater);
    if (!db)
        return tl::make_unexpected(OpenError { db.error().message, db.error() });
    if (auto migrated = migrate(*db); !migrated)
        return tl::make_unexpected(OpenError { migrated.error().message, migrated.error() });
    auto store = std::make_shared<HistoryStore>(Passkey {}, std::move(*db), path, recordingsFolder);
    store->m_fileID = fileID(path);
    if (checkLater)
        store->checkAfterStart(std::move(beforeCheck));
    return store;
}

void HistoryStore::checkAfterStart(std::function<void()> beforeCheck)
{
    const quint64 opened = m_fileID;
    m_check = std::make_unique<SerialQueue>(QStringLiteral("ai.lumavert.mac.history.check"));
    m_check->async([this, opened, beforeCheck = std::move(beforeCheck)] {
        if (beforeCheck)
            beforeCheck();
        // Set aside and replaced meanwhile: the fresh file needs no check.
        if (m_closing || fileID(m_path) != opened)
            return;
        // A connection of its own, so that the store answers meanwhile.
        auto db = SqliteDatabase::open(m_path);
        SqliteResult<void> checked = db ? quickCheck(*db) : tl::make_unexpected(db.error());
        db = SqliteResult<SqliteDatabase>();
        if (checked || !checked.error().isCorruption()) {
            if (!checked)
                qCWarning(Log::history).noquote()
                    << QStringLiteral("HistoryStore: the check after start failed (%1)")
                           .arg(checked.error().text());
            return;
        }
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: the check after start found damage (%1)")
                   .arg(checked.error().text());
        const bool damagedNow = m_queue.sync([&] {
            if (m_fileID == opened)
                m_damaged = true;
            return m_damaged;
        });
        if (damagedNow && !m_closing)
            recoverIfDamaged();
    });
}

tl::expected<std::shared_ptr<HistoryStore>, HistoryStore::OpenError> HistoryStore::makeDefault()
{
    return open(AppIdentity::dataRoot() + QLatin1Char('/') + fileName);
}

QString HistoryStore::quarantine(const QString& path, qint64 epochSeconds)
{
    const QFileInfo info(path);
    const QString target = info.dir().filePath(info.completeBaseName() + QStringLiteral(".corrupt-")
        + QString::number(epochSeconds) + QStringLiteral(".sqlite"));
    if (!QFile::rename(path, target))
        return QString(); // the fresh open then reuses the same file
    // The log and shared memory go with the file. One that cannot follow is deleted, so its pages
    // never reach the fresh database opened under the old name.
    for (const QString& suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        const QString side = path + suffix;
        if (QFileInfo::exists(side) && !QFile::rename(side, target + suffix))
            QFile::remove(side);
    }
    return target;
}

QString HistoryStore::storedDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime HistoryStore::parseStoredDate(const QString& text)
{
    // "yyyy-MM-dd HH:mm:ss" with an optional ".SSS": read by position, which is also far faster
    // than a format parse.
    if (text.size() != 19 && text.size() != 23)
        return QDateTime();
    auto is = [&](qsizetype at, char16_t c) { return text[at].unicode() == c; };
    if (!is(4, u'-') || !is(7, u'-') || !is(10, u' ') || !is(13, u':') || !is(16, u':')
        || (text.size() == 23 && !is(19, u'.')))
        return QDateTime();
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    const int millisecond = text.size() == 23 ? digits(text, 20, 3) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return QDateTime();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

template<typename T> SqliteResult<T> HistoryStore::noted(SqliteResult<T> result)
{
    if (!result && result.error().isCorruption())
        m_damaged = true;
    if (result)
        m_stats = {};
    return result;
}

bool HistoryStore::rebuildSearch(const SqliteError& found)
{
    qCWarning(Log::history).noquote()
        << QStringLiteral("HistoryStore: search index damaged (%1) — rebuilding").arg(found.text());
    auto rebuilt = noted(m_db.execute(kRebuildSearch));
    if (rebuilt)
        rebuilt = noted(m_db.execute(kRebuildPairs));
    if (rebuilt)
        rebuilt = noted(m_db.execute(kRebuildLetters));
    if (!rebuilt)
        qCWarning(Log::history).noquote()
            << QStringLiteral("HistoryStore: search index rebuild failed: %1")
                   .arg(rebuilt.error().text());
    return rebuilt.has_value();
}

SqliteResult<void> HistoryStore::writeRow(const DictationRecord& record)
{
    // The triggers meet a damaged search index first; the rows themselves may be sound.
    auto written = writeRowOnce(record);
    if (!written && written.error().extendedCode == SQLITE_CORRUPT_VTAB
        && rebuildSearch(written.error()))
        written = writeRowOnce(record);
    return noted(std::move(written));
}

SqliteResult<void> HistoryStore::writeRowOnce(const DictationRecord& record)
{
    return (
        m_db.transaction(SqliteDatabase::TransactionMode::immediate, [&]() -> SqliteResult<void> {
            // A new start time takes the next free tie-breaker of its millisecond.
            auto statement = m_db.prepare(QStringLiteral("INSERT INTO dictation (") + kColumns
                + QStringLiteral(
                    ", searchOrder, wordCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "COALESCE((SELECT max(searchOrder) + 1 FROM dictation "
                    "WHERE searchOrder BETWEEN ?14 AND ?14 + 999), ?14), ?15) "
                    "ON CONFLICT(id) DO UPDATE SET wordCount = excluded.wordCount, "
                    "searchOrder = CASE WHEN startedAt = excluded.startedAt "
                    "THEN searchOrder ELSE excluded.searchOrder END, "
                    "folder = excluded.folder, startedAt = excluded.startedAt, "
                    "status = excluded.status, targetAppName = excluded.targetAppName, "
                    "targetAppBundleID = excluded.targetAppBundleID, "
                    "durationSeconds = excluded.durationSeconds, "
                    "rawTranscript = excluded.rawTranscript, "
                    "cleanedTranscript = excluded.cleanedTranscript, "
                    "errorCode = excluded.errorCode, "
                    "errorMessage = excluded.errorMessage, "
                    "pipelineSeconds = excluded.pipelineSeconds, "
                    "onDeviceModel = excluded.onDeviceModel"));
            if (!statement)
                return tl::make_unexpected(statement.error());
            statement->bind(1, record.id)
                .bind(2, record.folder)
                .bind(3, storedDate(record.startedAt))
                .bind(4, record.status)
                .bind(5, record.targetAppName)
                .bind(6, record.targetAppBundleID)
                .bind(7, record.durationSeconds)
                .bind(8, record.rawTranscript)
                .bind(9, record.cleanedTranscript)
                .bind(10, record.errorCode)
                .bind(11, record.errorMessage)
                .bind(12, record.pipelineSeconds)
                .bind(13, record.onDeviceModel)
                .bind(14, qint64(record.startedAt.toMSecsSinceEpoch() * 1000));
            if (record.cleanedTranscript)
                statement->bind(15, qint64(Text::whitespaceWordCount(*record.cleanedTranscript)));
            else
                statement->bindNull(15);
            return statement->run();
        }));
}

int HistoryStore::writePending()
{
    int landed = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        auto written = writeRow(it->second);
        if (!written) {
            if (!written.error().isBusy())
                it = m_pending.erase(it); // logged when it first failed; the folder stays the truth
            else
                ++it;
            continue;
        }
        ++landed;
        it = m_pending.erase(it);
    }
    return landed;
}

void HistoryStore::scheduleRetry(int attempt)
{
    auto* application = QCoreApplication::instance();
    if (m_retryQueued || m_closing || !application)
        return;
    m_retryQueued = true;
    // A pause on the main thread's timer, so the queue stays free for reads meanwhile.
    const std::weak_ptr<HistoryStore> weak = weak_from_this();
    postTo(application, [weak, attempt, application] {
        QTimer::singleShot(kBusyRetryPauseMs, application, [weak, attempt] {
            if (const auto store = weak.lock())
                store->m_queue.async([raw = store.get(), attempt] { raw->retryPending(attempt); });
        });
    });
}

void HistoryStore::retryPending(int attempt)
{
    m_retryQueued = false;
    if (m_pending.empty() || m_closing)
        return;
    // A try that meets the lock again answers at once.
    m_db.setBusyTimeout(0);
    const int landed = writePending();
    m_db.setBusyTimeout(kBusyTimeoutMs);
    if (landed > 0) {
        qCInfo(Log::history).noquote()
            << QStringLiteral("HistoryStore: %1 row(s) stored once the lock was free").arg(landed);
        *m_retried += landed;
        if (auto* application = QCoreApplication::instance())
            postTo(application, [retried = m_retried] {
                for (int n = retried->exchange(0); n > 0; --n)
                    notifyChanged();
            });
    }
    if (m_pending.empty())
        return;
    if (attempt < kBusyRetries) {
        scheduleRetry(attempt + 1);
        return;
    }
    logUnstored();
}

void HistoryStore::logUnstored()
{
    for (const auto& [id, record] : m_pending)
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: %1 could not be stored: the database stayed locked "
                              "by another connection")
                   .arg(id);
    m_pending.clear();
}

void HistoryStore::announceRetried()
{
    for (int n = m_retried->exchange(0); n > 0; --n)
        notifyChanged();
}

void HistoryStore::recoverIfDamaged()
{
    if (m_recovering.exchange(true))
        return;
    const bool replaced = m_queue.sync([&] {
        if (!m_damaged)
            return false;
        m_damaged = false;
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: the database is damaged — quarantining and "
                              "recreating index");
        m_db = SqliteDatabase();
        // Another store on the file may have set it aside already: then its fresh file stays.
        if (fileID(m_path) == m_fileID)
            quarantine(m_path, QDateTime::currentSecsSinceEpoch());
        auto fresh = openConfigured(m_path, false);
        if (fresh) {
            if (auto migrated = migrate(*fresh); !migrated)
                qCCritical(Log::history).noquote()
                    << QStringLiteral("HistoryStore: migration of the fresh index failed: %1")
                           .arg(migrated.error().text());
            m_db = std::move(*fresh);
        } else {
            qCCritical(Log::history).noquote()
                << QStringLiteral("HistoryStore: open failed (%1)").arg(fresh.error().text());
        }
        m_fileID = fileID(m_path);
        m_stats = {};
        return m_db.isOpen();
    });
    if (replaced)
        reindex(m_recordingsFolder);
    m_recovering = false;
}

SqliteResult<void> HistoryStore::storeRow(const DictationRecord& record, int& landed)
{
    if (m_deleted.contains(record.id))
        return {};
    m_pending.erase(record.id);
    landed = writePending();
    auto written = writeRow(record);
    if (!written && written.error().isBusy())
        m_pending.insert_or_assign(record.id, record);
    if (!m_pending.empty())
        scheduleRetry(1);
    return written;
}

bool HistoryStore::announceStored(const SqliteResult<void>& saved, int landed)
{
    announceRetried();
    for (int i = 0; i < landed; ++i)
        notifyChanged();
    if (!saved) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: upsert failed: %1").arg(saved.error().text());
        return false;
    }
    notifyChanged();
    return true;
}

void HistoryStore::upsert(const SessionMeta& meta, const QString& folder)
{
    const DictationRecord record(meta, folder);
    int landed = 0;
    const auto saved = m_queue.sync([&] { return storeRow(record, landed); });
    if (!announceStored(saved, landed))
        recoverIfDamaged();
}

void HistoryStore::upsertInBackground(const SessionMeta& meta, const QString& folder)
{
    // The store is only ever let go on the main thread: the queue never holds it.
    const std::weak_ptr<HistoryStore> weak = weak_from_this();
    m_queue.async([this, weak, record = DictationRecord(meta, folder)] {
        int landed = 0;
        if (announceStored(storeRow(record, landed), landed))
            return;
        if (auto* application = QCoreApplication::instance())
            postTo(application, [weak] {
                if (const auto store = weak.lock())
                    store->recoverIfDamaged();
            });
    });
}

bool HistoryStore::deleteRecord(const QString& id, bool removeFolder)
{
    int landed = 0;
    auto found = m_queue.sync([&]() -> SqliteResult<std::optional<QString>> {
        m_pending.erase(id);
        landed = writePending();
        auto deleted = noted(m_db.transaction(SqliteDatabase::TransactionMode::immediate,
            [&]() -> SqliteResult<std::optional<QString>> {
                auto select
                    = m_db.prepare(QStringLiteral("SELECT folder FROM dictation WHERE id = ?"));
                if (!select)
                    return tl::make_unexpected(select.error());
                select->bind(1, id);
                auto row = select->step();
                if (!row)
                    return tl::make_unexpected(row.error());
                std::optional<QString> folder;
                if (*row)
                    folder = select->text(0);
                auto remove = m_db.prepare(QStringLiteral("DELETE FROM dictation WHERE id = ?"));
                if (!remove)
                    return tl::make_unexpected(remove.error());
                remove->bind(1, id);
                if (auto done = remove->run(); !done)
                    return tl::make_unexpected(done.error());
                return folder;
            }));
        // A session still at work reports again later; its row must not come back for a
        // folder that is gone.
        if (deleted && removeFolder)
            m_deleted.insert(id);
        return deleted;
    });
    for (int i = 0; i < landed; ++i)
        notifyChanged();
    if (!found) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: delete failed: %1").arg(found.error().text());
        recoverIfDamaged();
        return false;
    }
    if (removeFolder && *found)
        this->removeFolder(**found);
    notifyChanged();
    return true;
}

void HistoryStore::deleteAll(bool removeFolders, const std::optional<QString>& keep)
{
    auto emptied = m_queue.sync([&]() -> SqliteResult<void> {
        m_pending.clear();
        return noted(m_db.transaction(SqliteDatabase::TransactionMode::immediate,
            [&] { return m_db.execute(QStringLiteral("DELETE FROM dictation")); }));
    });
    if (!emptied) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: deleteAll failed: %1").arg(emptied.error().text());
    } else {
        notifyChanged();
    }
    if (removeFolders) {
        const QString kept
            = keep ? QDir::cleanPath(QFileInfo(*keep).absoluteFilePath()) : QString();
        const QFileInfoList entries
            = QDir(m_recordingsFolder)
                  .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            if (keep && QDir::cleanPath(entry.absoluteFilePath()) == kept)
                continue;
            removeFolder(entry.absoluteFilePath());
        }
    }
    if (!emptied)
        recoverIfDamaged();
}

void HistoryStore::removeFolder(const QString& folder) const
{
    if (!isSessionFolder(folder)) {
        qCWarning(Log::history).noquote()
            << QStringLiteral("HistoryStore: not removing %1, which is no session folder")
                   .arg(Log::priv(folder));
        return;
    }
    SessionMeta::discardPendingWrites(folder);
    QDir(canonicalDirectory(folder)).removeRecursively();
}

bool HistoryStore::isSessionFolder(const QString& folder, const QString& recordingsFolder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || info.isSymLink() || !info.isDir())
        return false;
    const QString canonical = info.canonicalFilePath();
    const QString root = canonicalDirectory(recordingsFolder);
    if (canonical.isEmpty() || root.isEmpty())
        return false;
    return QFileInfo(canonical).absolutePath() == root && canonical != root;
}

void HistoryStore::reindex(const QString& recordingsFolder)
{
    const QFileInfoList entries
        = QDir(recordingsFolder)
              .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString folder = entry.absoluteFilePath();
        if (QFileInfo(FileLayout::metaJSON(folder)).isSymLink())
            continue;
        if (auto meta = SessionMeta::read(folder))
            upsert(*meta, folder);
    }
    qint64 orphans = 0;
    for (const auto& [id, folder] : allFolders()) {
        if (QFileInfo::exists(folder))
            continue;
        ++orphans;
        deleteRecord(id, false);
    }
    if (orphans > 0)
        qCInfo(Log::history).noquote()
            << QStringLiteral("reindex pruned %1 orphaned row(s)").arg(orphans);
    // The search index follows the rows by triggers. Checking it only reads (a rebuild would
    // hold the write lock for seconds on a long history); one that disagrees with the rows is
    // rebuilt.
    const bool sound = m_queue.sync([&] {
        auto checked = m_db.execute(QStringLiteral(
            "INSERT INTO dictation_search (dictation_search, rank) VALUES ('integrity-check', 1)"));
        if (checked)
            checked = m_db.execute(QStringLiteral("INSERT INTO dictation_pairs (dictation_pairs, "
                                                  "rank) VALUES ('integrity-check', 1)"));
        if (checked)
            checked = m_db.execute(QStringLiteral("INSERT INTO dictation_letters "
                                                  "(dictation_letters, rank) VALUES "
                                                  "('integrity-check', 1)"));
        return checked || rebuildSearch(checked.error());
    });
    if (!sound)
        recoverIfDamaged();
}

std::vector<std::pair<QString, QString>> HistoryStore::allFolders()
{
    auto rows = m_queue.sync([&]() -> SqliteResult<std::vector<std::pair<QString, QString>>> {
        auto select = m_db.prepare(QStringLiteral("SELECT id, folder FROM dictation"));
        if (!select)
            return noted<std::vector<std::pair<QString, QString>>>(
                tl::make_unexpected(select.error()));
        std::vector<std::pair<QString, QString>> found;
        for (;;) {
            auto row = select->step();
            if (!row)
                return noted<std::vector<std::pair<QString, QString>>>(
                    tl::make_unexpected(row.error()));
            if (!*row)
                return found;
            found.emplace_back(select->text(0), select->text(1));
        }
    });
    return rows.value_or(std::vector<std::pair<QString, QString>> {});
}

SqliteResult<std::vector<DictationRecord>> HistoryStore::query(
    const QString& sql, const std::function<void(SqliteStatement&)>& bind)
{
    auto rows = m_queue.sync([&]() -> SqliteResult<std::vector<DictationRecord>> {
        auto select = m_db.prepare(sql);
        if (!select) {
            if (select.error().isCorruption())
                m_damaged = true;
            return tl::make_unexpected(select.error());
        }
        bind(*select);
        std::vector<DictationRecord> records;
        for (;;) {
            auto row = select->step();
            if (!row) {
                if (row.error().isCorruption())
                    m_damaged = true;
                return tl::make_unexpected(row.error());
            }
            if (!*row)
                return records;
            records.push_back(readRow(*select));
        }
    });
    if (!rows)
        recoverIfDamaged();
    return rows;
}

std::vector<DictationRecord> HistoryStore::visibleRecords(
    const std::optional<QString>& search, int limit)
{
    return findVisibleRecords(search, limit).value_or(std::vector<DictationRecord> {});
}

std::optional<std::vector<DictationRecord>> HistoryStore::findVisibleRecords(
    const std::optional<QString>& search, int limit)
{
    const QString visible = QStringLiteral(
        "(rawTranscript IS NOT NULL OR cleanedTranscript IS NOT NULL "
        "OR status IN ('failed','queuedForRetry') "
        "OR (status = 'cancelled' AND durationSeconds >= 10)) AND status != 'silent'");
    const bool searching = search && !isBlankSearch(*search);
    // The index only narrows the rows down, newest first; LIKE still decides, so a match is
    // exactly what it was without the index (which folds case beyond ASCII, LIKE does not).
    // Two words and more: their pairs; fewer, the trigrams of one; one or two characters,
    // their letters.
    const std::optional<QString> pairs
        = searching ? HistoryWordPairs::query(*search) : std::nullopt;
    const std::optional<QString> letters
        = searching && !pairs ? HistoryLetterPairs::query(*search) : std::nullopt;
    const QString index = pairs ? QStringLiteral("dictation_pairs")
        : letters               ? QStringLiteral("dictation_letters")
                                : QStringLiteral("dictation_search");
    QString sql;
    if (searching) {
        sql = QStringLiteral("SELECT ") + qualifiedColumns()
            + QStringLiteral(" FROM %1 CROSS JOIN dictation "
                             "ON dictation.searchOrder = %1.rowid "
                             "WHERE %1 MATCH ? AND ")
                  .arg(index)
            + QStringLiteral("(dictation.rawTranscript LIKE ? ESCAPE '\\' OR "
                             "dictation.cleanedTranscript LIKE ? ESCAPE '\\' OR "
                             "dictation.targetAppName LIKE ? ESCAPE '\\') AND ")
            + QString(visible)
                  .replace(
                      QStringLiteral("rawTranscript"), QStringLiteral("dictation.rawTranscript"))
                  .replace(QStringLiteral("cleanedTranscript"),
                      QStringLiteral("dictation.cleanedTranscript"))
            + QStringLiteral(" ORDER BY %1.rowid DESC LIMIT ?").arg(index);
    } else {
        sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM dictation WHERE ")
            + visible + QStringLiteral(" ORDER BY startedAt DESC LIMIT ?");
    }
    const QString phrase = pairs ? *pairs
        : letters                ? *letters
        : searching              ? searchPhrase(*search)
                                 : QString();
    const QString pattern = searching ? likePattern(*search) : QString();
    auto rows = query(sql, [&](SqliteStatement& statement) {
        int index = 1;
        if (searching) {
            statement.bind(index++, phrase);
            for (int i = 0; i < 3; ++i)
                statement.bind(index++, pattern);
        }
        statement.bind(index, qint64(std::max(limit, 0)));
    });
    if (!rows)
        return std::nullopt;
    return std::move(*rows);
}

std::vector<DictationRecord> HistoryStore::retryCandidates()
{
    auto rows = query(QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(" FROM dictation WHERE "
                             "(errorCode IS NULL OR errorCode NOT LIKE 'ask%') AND "
                             "(status = ? OR (status = ? AND errorCode IN (?, ?, ?))) "
                             "ORDER BY startedAt ASC"),
        [](SqliteStatement& statement) {
            statement.bind(1, QStringLiteral("queuedForRetry"))
                .bind(2, QStringLiteral("failed"))
                .bind(3, QStringLiteral("network"))
                .bind(4, QStringLiteral("timeout"))
                .bind(5, QStringLiteral("rate_limit"));
        });
    return rows.value_or(std::vector<DictationRecord> {});
}

std::vector<DictationRecord> HistoryStore::unfinished()
{
    auto rows = query(QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(" FROM dictation WHERE status IN (?, ?, ?) "
                             "ORDER BY startedAt DESC"),
        [](SqliteStatement& statement) {
            statement.bind(1, QStringLiteral("recording"))
                .bind(2, QStringLiteral("recorded"))
                .bind(3, QStringLiteral("transcribing"));
        });
    return rows.value_or(std::vector<DictationRecord> {});
}

HistoryStore::Stats HistoryStore::stats(bool excludeAgentEntries)
{
    // The words of each row were counted when it was written; timed words and seconds are
    // summed alongside for the speed.
    QString sql = QStringLiteral(
        "SELECT count(*), total(wordCount), "
        "total(CASE WHEN durationSeconds > 0 THEN wordCount END), "
        "total(CASE WHEN durationSeconds > 0 THEN durationSeconds END) FROM dictation\n"
        "WHERE cleanedTranscript IS NOT NULL AND (errorCode IS NULL OR "
        "(errorCode NOT LIKE 'ask%'");
    if (excludeAgentEntries)
        sql += QStringLiteral(" AND errorCode NOT LIKE 'agent%'");
    sql += QStringLiteral("))");
    auto counted = m_queue.sync([&]() -> SqliteResult<Stats> {
        // Kept until a row changes, here or through another connection (which moves the data
        // version).
        auto version = m_db.prepare(QStringLiteral("PRAGMA data_version"));
        if (!version)
            return noted<Stats>(tl::make_unexpected(version.error()));
        auto versionRow = version->step();
        if (!versionRow || !*versionRow)
            return noted<Stats>(tl::make_unexpected(
                versionRow ? damaged(QStringLiteral("no data version")) : versionRow.error()));
        const qint64 dataVersion = version->integer(0);
        if (dataVersion != m_statsDataVersion)
            m_stats = {};
        m_statsDataVersion = dataVersion;
        std::optional<Stats>& cached = m_stats[excludeAgentEntries ? 1 : 0];
        if (cached)
            return *cached;

        auto select = m_db.prepare(sql);
        if (!select)
            return noted<Stats>(tl::make_unexpected(select.error()));
        auto row = select->step();
        if (!row || !*row) {
            if (!row && row.error().isCorruption())
                m_damaged = true;
            return tl::make_unexpected(row ? damaged(QStringLiteral("no totals")) : row.error());
        }
        Stats stats;
        stats.totalDictations = select->integer(0);
        stats.totalWords = qint64(select->real(1));
        const double timedWords = select->real(2);
        const double timedSeconds = select->real(3);
        if (timedSeconds > 10)
            stats.averageWPM = qint64(timedWords / (timedSeconds / 60.0));
        cached = stats;
        return stats;
    });
    if (!counted)
        recoverIfDamaged();
    return counted.value_or(Stats {});
}

} // namespace lumavert
