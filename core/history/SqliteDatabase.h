#pragma once

#include <QString>

#include <tl/expected.hpp>

#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace lumavert {

// A failure reported by SQLite, with its primary and extended result codes.
struct SqliteError
{
    int code = 0;
    int extendedCode = 0;
    QString message;

    // The file is damaged or is no database at all: the only failures worth setting a file aside.
    bool isCorruption() const;
    // Another connection held the lock past the busy time-out.
    bool isBusy() const;
    QString text() const;
    bool operator==(const SqliteError&) const = default;
};

template<typename T> using SqliteResult = tl::expected<T, SqliteError>;

// One prepared statement. Values are always bound, never pasted into the SQL text.
// Parameter and column indices start at 1 and 0 respectively, as in SQLite.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, const QString& value);
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bindNull(int index);
    SqliteStatement& bind(int index, const std::optional<QString>& value);
    SqliteStatement& bind(int index, const std::optional<double>& value);

    // True when a row is ready, false when the statement is done.
    SqliteResult<bool> step();
    // Steps until done, discarding rows.
    SqliteResult<void> run();
    // Ready to run again with new bindings.
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    double real(int column) const;
    std::optional<double> optionalReal(int column) const;
    qint64 integer(int column) const;

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement)
        : m_db(db)
        , m_statement(statement)
    {
    }
    // The first bind failure is kept and reported by the next step.
    void noteBind(int rc);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::optional<SqliteError> m_bindError;
};

// One connection to a database file; closed when the object goes away. Not shared between
// threads at the same time: its owner serialises access.
class SqliteDatabase
{
public:
    enum class TransactionMode { deferred, immediate };

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file for reading and writing, creating it when missing.
    static SqliteResult<SqliteDatabase> open(const QString& path);

    bool isOpen() const { return m_db != nullptr; }
    // For what the wrapper does not cover (registering a tokenizer).
    sqlite3* handle() const { return m_db; }
    void setBusyTimeout(int milliseconds);

    SqliteResult<SqliteStatement> prepare(const QString& sql);
    // Prepares and runs a statement without parameters, discarding any rows.
    SqliteResult<void> execute(const QString& sql);

    // Runs `work` between BEGIN and COMMIT; rolls back when it fails. `work` returns
    // SqliteResult<T>.
    template<typename F> auto transaction(TransactionMode mode, F&& work) -> decltype(work())
    {
        auto begun = execute(mode == TransactionMode::immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("BEGIN"));
        if (!begun)
            return tl::make_unexpected(begun.error());
        auto result = work();
        if (!result) {
            rollback();
            return result;
        }
        auto committed = execute(QStringLiteral("COMMIT"));
        if (!committed) {
            rollback();
            return tl::make_unexpected(committed.error());
        }
        return result;
    }

private:
    explicit SqliteDatabase(sqlite3* db)
        : m_db(db)
    {
    }
    void rollback();

    sqlite3* m_db = nullptr;
};

} // namespace lumavert
