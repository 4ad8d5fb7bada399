#include "core/history/SqliteDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lumavert {
namespace {

class SqliteDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto opened = SqliteDatabase::open(m_dir.filePath(QStringLiteral("t.sqlite")));
        ASSERT_TRUE(opened.has_value());
        db = std::move(*opened);
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE t (a TEXT, b REAL)")).has_value());
    }

    int count()
    {
        auto statement = db.prepare(QStringLiteral("SELECT count(*) FROM t"));
        EXPECT_TRUE(statement && statement->step().value_or(false));
        return int(statement->integer(0));
    }

    QTemporaryDir m_dir;
    SqliteDatabase db;
};

TEST_F(SqliteDatabaseTest, BoundValuesRoundTripAsTextRealAndNull)
{
    auto insert = db.prepare(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"));
    ASSERT_TRUE(insert.has_value());
    const QString hostile = QStringLiteral("'); DROP TABLE t; -- ünï 😀");
    insert->bind(1, hostile).bind(2, 1.5);
    ASSERT_TRUE(insert->run().has_value());
    insert->reset();
    insert->bind(1, std::optional<QString> {}).bind(2, std::optional<double> {});
    ASSERT_TRUE(insert->run().has_value());
    insert->reset();
    insert->bind(1, QString()).bind(2, 0.0); // an empty text is not NULL
    ASSERT_TRUE(insert->run().has_value());

    auto select = db.prepare(QStringLiteral("SELECT a, b FROM t ORDER BY rowid"));
    ASSERT_TRUE(select.has_value());
    ASSERT_TRUE(select->step().value_or(false));
    EXPECT_EQ(select->optionalText(0), hostile);
    EXPECT_EQ(select->optionalReal(1), 1.5);
    ASSERT_TRUE(select->step().value_or(false));
    EXPECT_EQ(select->optionalText(0), std::nullopt);
    EXPECT_EQ(select->optionalReal(1), std::nullopt);
    ASSERT_TRUE(select->step().value_or(false));
    ASSERT_TRUE(select->optionalText(0).has_value());
    EXPECT_TRUE(select->optionalText(0)->isEmpty());
    EXPECT_EQ(select->step().value_or(true), false);
}

TEST_F(SqliteDatabaseTest, ErrorsAreReportedNotSwallowed)
{
    EXPECT_FALSE(db.prepare(QStringLiteral("SELEC nonsense")).has_value());
    // Only one statement per call, so nothing after the first is silently dropped.
    EXPECT_FALSE(db.execute(QStringLiteral("DELETE FROM t; DROP TABLE t")).has_value());
    EXPECT_TRUE(db.prepare(QStringLiteral("SELECT a FROM t")).has_value());

    auto insert = db.prepare(QStringLiteral("INSERT INTO t (a) VALUES (?)"));
    ASSERT_TRUE(insert.has_value());
    insert->bind(5, QStringLiteral("no such parameter"));
    auto ran = insert->run();
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().code, SQLITE_RANGE);
    EXPECT_EQ(count(), 0);
}

TEST_F(SqliteDatabaseTest, AFailedTransactionLeavesNothingBehind)
{
    auto result
        = db.transaction(SqliteDatabase::TransactionMode::immediate, [&]() -> SqliteResult<void> {
              if (auto done = db.execute(QStringLiteral("INSERT INTO t (a) VALUES ('x')")); !done)
                  return done;
              return db.execute(QStringLiteral("INSERT INTO missing VALUES (1)"));
          });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(count(), 0);

    auto ok = db.transaction(SqliteDatabase::TransactionMode::deferred,
        [&] { return db.execute(QStringLiteral("INSERT INTO t (a) VALUES ('y')")); });
    EXPECT_TRUE(ok.has_value());
    EXPECT_EQ(count(), 1);
}

TEST(SqliteErrorTest, OnlyDamageCountsAsCorruption)
{
    EXPECT_TRUE((SqliteError { SQLITE_CORRUPT, SQLITE_CORRUPT, {} }).isCorruption());
    EXPECT_TRUE((SqliteError { SQLITE_NOTADB, SQLITE_NOTADB, {} }).isCorruption());
    EXPECT_FALSE((SqliteError { SQLITE_BUSY, SQLITE_BUSY, {} }).isCorruption());
    EXPECT_FALSE((SqliteError { SQLITE_CANTOPEN, SQLITE_CANTOPEN, {} }).isCorruption());
}

} // namespace
} // namespace lumavert
