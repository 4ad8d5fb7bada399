#include "core/history/HistoryStore.h"

#include "core/foundation/AppIdentity.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace lumavert {
namespace {

// Two stores may share the file; a writer waits this long for the other's lock.
constexpr int kBusyTimeoutMs = 2000;

const QString kColumns = QStringLiteral(
    "id, folder, startedAt, status, targetAppName, targetAppBundleID, durationSeconds, "
    "rawTranscript, cleanedTranscript, errorCode, errorMessage, pipelineSeconds");

struct Migration
{
    QString identifier;
    QStringList statements;
};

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
    };
    return list;
}

void notifyChanged()
{
    NotificationCenter::defaultCenter().post(HistoryStore::historyChangedName);
}

SqliteResult<SqliteDatabase> openConfigured(const QString& path, bool probe)
{
    auto db = SqliteDatabase::open(path);
    if (!db)
        return db;
    db->setBusyTimeout(kBusyTimeoutMs);
    for (const QString& pragma : { QStringLiteral("PRAGMA journal_mode = WAL"),
             QStringLiteral("PRAGMA synchronous = NORMAL") }) {
        if (auto done = db->execute(pragma); !done)
            return tl::make_unexpected(done.error());
    }
    if (probe) {
        // Only a check that the file reads as a database; the value is not used.
        if (auto done = db->execute(QStringLiteral("PRAGMA schema_version")); !done)
            return tl::make_unexpected(done.error());
    }
    return db;
}

SqliteResult<SqliteDatabase> openDatabase(const QString& path)
{
    auto db = openConfigured(path, true);
    if (!db && !db.error().isCorruption()) {
        qCWarning(Log::history).noquote()
            << QStringLiteral("HistoryStore: open failed (%1) — retrying").arg(db.error().text());
        db = openConfigured(path, true);
        if (!db && !db.error().isCorruption())
            return db;
    }
    if (db)
        return db;
    qCCritical(Log::history).noquote()
        << QStringLiteral("HistoryStore: open failed (%1) — quarantining and recreating index")
               .arg(db.error().text());
    HistoryStore::quarantine(path, QDateTime::currentSecsSinceEpoch());
    return openConfigured(path, false);
}

SqliteResult<void> migrate(SqliteDatabase& db)
{
    return db.transaction(SqliteDatabase::TransactionMode::immediate, [&]() -> SqliteResult<void> {
        if (auto done = db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations "
                                                  "(identifier TEXT NOT NULL PRIMARY KEY)"));
            !done)
            return done;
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
        for (const Migration& migration : migrations()) {
            if (done.contains(migration.identifier))
                continue;
            for (const QString& sql : migration.statements) {
                if (auto ran = db.execute(sql); !ran)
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
    m_queue.waitForDone();
}

tl::expected<std::shared_ptr<HistoryStore>, HistoryStore::OpenError> HistoryStore::open(
    const QString& path, const QString& recordingsFolder)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return tl::make_unexpected(
            OpenError { QStringLiteral("cannot create the folder %1").arg(folder), std::nullopt });
    auto db = openDatabase(path);
    if (!db)
        return tl::make_unexpected(OpenError { db.error().message, db.error() });
    if (auto migrated = migrate(*db); !migrated)
        return tl::make_unexpected(OpenError { migrated.error().message, migrated.error() });
    return std::make_shared<HistoryStore>(Passkey {}, std::move(*db), path, recordingsFolder);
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
    for (const QString& format :
        { QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss") }) {
        QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
    }
    return QDateTime();
}

void HistoryStore::upsert(const SessionMeta& meta, const QString& folder)
{
    const DictationRecord record(meta, folder);
    auto saved = m_queue.sync([&]() -> SqliteResult<void> {
        return m_db.transaction(
            SqliteDatabase::TransactionMode::immediate, [&]() -> SqliteResult<void> {
                auto statement = m_db.prepare(QStringLiteral("INSERT INTO dictation (") + kColumns
                    + QStringLiteral(
                        ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT(id) DO UPDATE SET "
                        "folder = excluded.folder, startedAt = excluded.startedAt, "
                        "status = excluded.status, targetAppName = excluded.targetAppName, "
                        "targetAppBundleID = excluded.targetAppBundleID, "
                        "durationSeconds = excluded.durationSeconds, "
                        "rawTranscript = excluded.rawTranscript, "
                        "cleanedTranscript = excluded.cleanedTranscript, "
                        "errorCode = excluded.errorCode, "
                        "errorMessage = excluded.errorMessage, "
                        "pipelineSeconds = excluded.pipelineSeconds"));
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
                    .bind(12, record.pipelineSeconds);
                return statement->run();
            });
    });
    if (!saved) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: upsert failed: %1").arg(saved.error().text());
        return;
    }
    notifyChanged();
}

void HistoryStore::deleteRecord(const QString& id, bool removeFolder)
{
    auto found = m_queue.sync([&]() -> SqliteResult<std::optional<QString>> {
        return m_db.transaction(SqliteDatabase::TransactionMode::immediate,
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
            });
    });
    if (!found) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: delete failed: %1").arg(found.error().text());
        return;
    }
    if (removeFolder && *found)
        this->removeFolder(**found);
    notifyChanged();
}

void HistoryStore::deleteAll(bool removeFolders, const std::optional<QString>& keep)
{
    auto emptied = m_queue.sync([&]() -> SqliteResult<void> {
        return m_db.transaction(SqliteDatabase::TransactionMode::immediate,
            [&] { return m_db.execute(QStringLiteral("DELETE FROM dictation")); });
    });
    if (!emptied) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("HistoryStore: deleteAll failed: %1").arg(emptied.error().text());
    } else {
        notifyChanged();
    }
    if (!removeFolders)
        return;
    const QString kept = keep ? QDir::cleanPath(QFileInfo(*keep).absoluteFilePath()) : QString();
    const QFileInfoList entries
        = QDir(m_recordingsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (keep && QDir::cleanPath(entry.absoluteFilePath()) == kept)
            continue;
        removeFolder(entry.absoluteFilePath());
    }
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
        = QDir(recordingsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString folder = entry.absoluteFilePath();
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
}

std::vector<std::pair<QString, QString>> HistoryStore::allFolders()
{
    auto rows = m_queue.sync([&]() -> SqliteResult<std::vector<std::pair<QString, QString>>> {
        auto select = m_db.prepare(QStringLiteral("SELECT id, folder FROM dictation"));
        if (!select)
            return tl::make_unexpected(select.error());
        std::vector<std::pair<QString, QString>> found;
        for (;;) {
            auto row = select->step();
            if (!row)
                return tl::make_unexpected(row.error());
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
    return m_queue.sync([&]() -> SqliteResult<std::vector<DictationRecord>> {
        auto select = m_db.prepare(sql);
        if (!select)
            return tl::make_unexpected(select.error());
        bind(*select);
        std::vector<DictationRecord> records;
        for (;;) {
            auto row = select->step();
            if (!row)
                return tl::make_unexpected(row.error());
            if (!*row)
                return records;
            records.push_back(readRow(*select));
        }
    });
}

std::vector<DictationRecord> HistoryStore::visibleRecords(
    const std::optional<QString>& search, int limit)
{
    const QString visible = QStringLiteral(
        "(rawTranscript IS NOT NULL OR cleanedTranscript IS NOT NULL "
        "OR status IN ('failed','queuedForRetry') "
        "OR (status = 'cancelled' AND durationSeconds >= 10)) AND status != 'silent'");
    const bool searching = search && !isBlankSearch(*search);
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM dictation WHERE ");
    if (searching) {
        sql += QStringLiteral("(rawTranscript LIKE ? ESCAPE '\\' OR cleanedTranscript LIKE ? "
                              "ESCAPE '\\' OR targetAppName LIKE ? ESCAPE '\\') AND ");
    }
    sql += visible + QStringLiteral(" ORDER BY startedAt DESC LIMIT ?");
    const QString pattern = searching ? likePattern(*search) : QString();
    auto rows = query(sql, [&](SqliteStatement& statement) {
        int index = 1;
        if (searching) {
            for (; index <= 3; ++index)
                statement.bind(index, pattern);
        }
        statement.bind(index, qint64(std::max(limit, 0)));
    });
    return rows.value_or(std::vector<DictationRecord> {});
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
    QString sql = QStringLiteral("SELECT cleanedTranscript, durationSeconds FROM dictation\n"
                                 "WHERE cleanedTranscript IS NOT NULL AND (errorCode IS NULL OR "
                                 "(errorCode NOT LIKE 'ask%'");
    if (excludeAgentEntries)
        sql += QStringLiteral(" AND errorCode NOT LIKE 'agent%'");
    sql += QStringLiteral("))");
    auto counted = m_queue.sync([&]() -> SqliteResult<Stats> {
        auto select = m_db.prepare(sql);
        if (!select)
            return tl::make_unexpected(select.error());
        Stats stats;
        qint64 timedWords = 0;
        double timedSeconds = 0;
        for (;;) {
            auto row = select->step();
            if (!row)
                return tl::make_unexpected(row.error());
            if (!*row)
                break;
            const qint64 words = Text::whitespaceWordCount(select->text(0));
            stats.totalWords += words;
            ++stats.totalDictations;
            const std::optional<double> seconds = select->optionalReal(1);
            if (seconds && *seconds > 0) {
                timedWords += words;
                timedSeconds += *seconds;
            }
        }
        if (timedSeconds > 10)
            stats.averageWPM = qint64(double(timedWords) / (timedSeconds / 60.0));
        return stats;
    });
    return counted.value_or(Stats {});
}

} // namespace lumavert
