#include "core/history/SqliteDatabase.h"

#include <sqlite3.h>

namespace lumavert {
namespace {

SqliteError errorOf(sqlite3* db, int rc)
{
    SqliteError error;
    error.code = rc & 0xff;
    error.extendedCode = db ? sqlite3_extended_errcode(db) : rc;
    if ((error.extendedCode & 0xff) != error.code)
        error.extendedCode = rc;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    error.message = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    return error;
}

} // namespace

bool SqliteError::isCorruption() const
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool SqliteError::isBusy() const
{
    return code == SQLITE_BUSY;
}

QString SqliteError::text() const
{
    return QStringLiteral("SQLite error %1: %2").arg(extendedCode).arg(message);
}

// ---- SqliteStatement

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_bindError(std::move(other.m_bindError))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_bindError = std::move(other.m_bindError);
    }
    return *this;
}

void SqliteStatement::noteBind(int rc)
{
    if (rc != SQLITE_OK && !m_bindError)
        m_bindError = errorOf(m_db, rc);
}

SqliteStatement& SqliteStatement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // An empty QString still binds as an empty text, never as NULL.
    noteBind(sqlite3_bind_text64(m_statement, index, utf8.constData() ? utf8.constData() : "",
        sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value)
{
    noteBind(sqlite3_bind_double(m_statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value)
{
    noteBind(sqlite3_bind_int64(m_statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    noteBind(sqlite3_bind_null(m_statement, index));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<QString>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<double>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

SqliteResult<bool> SqliteStatement::step()
{
    if (m_bindError)
        return tl::make_unexpected(*m_bindError);
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return tl::make_unexpected(errorOf(m_db, rc));
}

SqliteResult<void> SqliteStatement::run()
{
    for (;;) {
        auto row = step();
        if (!row)
            return tl::make_unexpected(row.error());
        if (!*row)
            return {};
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_bindError.reset();
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? QString::fromUtf8(bytes, size) : QString();
}

std::optional<QString> SqliteStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    QString value = text(column);
    // An empty stored text reads back as an empty (not null) QString.
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::optional<double> SqliteStatement::optionalReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

// ---- SqliteDatabase

SqliteDatabase::~SqliteDatabase()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteResult<SqliteDatabase> SqliteDatabase::open(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        SqliteError error = errorOf(db, rc);
        sqlite3_close_v2(db);
        return tl::make_unexpected(error);
    }
    sqlite3_extended_result_codes(db, 1);
    return SqliteDatabase(db);
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

SqliteResult<SqliteStatement> SqliteDatabase::prepare(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK)
        return tl::make_unexpected(errorOf(m_db, rc));
    SqliteStatement prepared(m_db, statement);
    // One statement per call: trailing SQL would otherwise be dropped without a word.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        return tl::make_unexpected(SqliteError {
            SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("more than one statement") });
    }
    if (!statement) {
        return tl::make_unexpected(
            SqliteError { SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("empty statement") });
    }
    return prepared;
}

SqliteResult<void> SqliteDatabase::execute(const QString& sql)
{
    auto statement = prepare(sql);
    if (!statement)
        return tl::make_unexpected(statement.error());
    return statement->run();
}

void SqliteDatabase::rollback()
{
    // Nothing to undo when SQLite already ended the transaction itself.
    if (!sqlite3_get_autocommit(m_db))
        (void)execute(QStringLiteral("ROLLBACK"));
}

} // namespace lumavert
