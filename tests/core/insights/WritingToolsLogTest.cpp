#include "core/insights/WritingToolsLog.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace lumavert {
namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

class WritingToolsLogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path() const { return folder.filePath(WritingToolsLog::fileName); }

    void write(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QJsonArray stored() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    QTemporaryDir folder;
    WritingToolsUse use { utc(2026, 12, 17, 9, 30, 0), QStringLiteral("rewrite"), 12 };
};

TEST_F(WritingToolsLogTest, theFirstAppendCreatesItsFolderAndAOneEntryArray)
{
    const WritingToolsLog log(folder.filePath(QStringLiteral("a/b/")) + WritingToolsLog::fileName);
    EXPECT_TRUE(log.read().empty());
    log.append(use);
    EXPECT_EQ(log.read(), std::vector<WritingToolsUse> { use });
    QFile file(log.url());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Compact: no indentation or line breaks.
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_EQ(array[0].toObject().keys(),
        (QStringList { QStringLiteral("at"), QStringLiteral("tool"), QStringLiteral("words") }));
}

TEST_F(WritingToolsLogTest, timesAreSecondsSinceTheStartOf2001WithTheirFraction)
{
    struct Case
    {
        QDateTime at;
        double seconds;
    };
    const Case cases[] = {
        { utc(2001, 1, 1, 0, 1, 0), 60 },
        { utc(2001, 1, 1, 0, 1, 0, 250), 60.25 },
        { utc(2000, 12, 31, 23, 59, 59), -1 },
        { QDateTime(QDate(2001, 1, 1), QTime(2, 0), QTimeZone(3600)), 3600 },
    };
    const WritingToolsLog log(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODateWithMs).toStdString());
        log.clear();
        log.append({ c.at, QStringLiteral("magicFix"), 1 });
        ASSERT_EQ(stored().size(), 1);
        EXPECT_EQ(stored()[0].toObject().value(QStringLiteral("at")).toDouble(), c.seconds);
        ASSERT_EQ(log.read().size(), 1u);
        EXPECT_EQ(log.read()[0].at, c.at);
    }
}

TEST_F(WritingToolsLogTest, anyFaultyEntryMakesTheWholeFileUnreadableAndTheNextAppendReplacesIt)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        std::vector<WritingToolsUse> reads;
    };
    const WritingToolsUse first { utc(2001, 1, 1, 0, 0, 10), QStringLiteral("summarize"), 3 };
    const WritingToolsUse second { utc(2001, 1, 1, 0, 0, 20, 500), QStringLiteral("custom"), 0 };
    const Case cases[] = {
        { "empty array", "[]", {} },
        { "two entries in order, keys in any order, unknown keys ignored",
            R"([{"at":10,"tool":"summarize","words":3},)"
            R"({"words":0,"extra":true,"tool":"custom","at":20.5}])",
            { first, second } },
        { "words written as a whole float", R"([{"at":10,"tool":"summarize","words":3.0}])",
            { first } },
        { "an entry without tool",
            R"([{"at":10,"tool":"summarize","words":3},{"at":20,"words":2}])", {} },
        { "an entry without at", R"([{"tool":"summarize","words":3}])", {} },
        { "an entry without words", R"([{"at":10,"tool":"summarize"}])", {} },
        { "words as text", R"([{"at":10,"tool":"summarize","words":"3"}])", {} },
        { "words with a fraction", R"([{"at":10,"tool":"summarize","words":2.5}])", {} },
        { "at as text", R"([{"at":"10","tool":"summarize","words":3}])", {} },
        { "tool as a number", R"([{"at":10,"tool":7,"words":3}])", {} },
        { "an entry that is not an object", R"([{"at":10,"tool":"summarize","words":3},4])", {} },
        { "an object, not an array", R"({"at":10,"tool":"summarize","words":3})", {} },
        { "cut short", R"([{"at":10,"tool":"summ)", {} },
        { "empty file", "", {} },
    };
    const WritingToolsLog log(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        EXPECT_EQ(log.read(), c.reads);
        log.append(use);
        std::vector<WritingToolsUse> after = c.reads;
        after.push_back(use);
        EXPECT_EQ(log.read(), after);
    }
}

TEST_F(WritingToolsLogTest, anUndecodableLogIsKeptOnceBesideTheOneThatReplacesIt)
{
    const QString kept = path() + WritingToolsLog::unreadableSuffix;
    const QByteArray damaged = R"([{"at":10,"tool":"summarize","words":"three"}])";
    write(damaged);
    const WritingToolsLog log(path());
    log.append(use);
    EXPECT_EQ(log.read(), std::vector<WritingToolsUse> { use });
    QFile copy(kept);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    copy.close();
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther),
        QFile::Permissions());

    // Only the first: a later damaged file does not replace the kept one.
    write("not json");
    log.append(use);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    // A readable log or a missing one keeps nothing.
    log.clear();
    ASSERT_TRUE(QFile::remove(kept));
    log.append(use);
    log.append(use);
    EXPECT_FALSE(QFileInfo::exists(kept));
}

TEST_F(WritingToolsLogTest, aFullLogDropsItsEarliestEntry)
{
    std::vector<WritingToolsUse> full;
    for (int i = 0; i < WritingToolsLog::limit; ++i)
        full.push_back({ utc(2026, 1, 1, 0, 0, 0).addSecs(i), QStringLiteral("magicFix"), i });
    write(*WritingToolsLog::encode(full));
    const WritingToolsLog log(path());
    log.append(use);
    const auto uses = log.read();
    ASSERT_EQ(uses.size(), size_t(WritingToolsLog::limit));
    EXPECT_EQ(uses.front(), full[1]);
    EXPECT_EQ(uses.back(), use);
}

TEST_F(WritingToolsLogTest, anAppendOnAFullDiskKeepsTheEntriesBefore)
{
    const WritingToolsLog log(path());
    log.append(use);
    {
        test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        log.append(use);
    }
    EXPECT_EQ(log.read(), std::vector<WritingToolsUse> { use });
}

TEST_F(WritingToolsLogTest, clearRemovesTheFileAndIsHarmlessWithoutOne)
{
    const WritingToolsLog log(path());
    log.clear();
    EXPECT_TRUE(log.read().empty());
    EXPECT_FALSE(QFile::exists(path()));
    log.append(use);
    log.clear();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(log.read().empty());
    log.append(use);
    EXPECT_EQ(log.read(), std::vector<WritingToolsUse> { use });
}

TEST_F(WritingToolsLogTest, aUseWithoutATimeWritesNothingAndKeepsTheFile)
{
    const WritingToolsLog log(path());
    log.append(use);
    log.append({ QDateTime(), QStringLiteral("rewrite"), 2 });
    EXPECT_EQ(log.read(), std::vector<WritingToolsUse> { use });
}

TEST_F(WritingToolsLogTest, concurrentAppendsFromSeveralThreadsLoseNothing)
{
    constexpr int threads = 8;
    constexpr int each = 20;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t] {
            // Separate values over the one file share the lock.
            const WritingToolsLog log(path());
            for (int i = 0; i < each; ++i)
                log.append({ use.at.addSecs(i), QString::number(t), i });
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const auto uses = WritingToolsLog(path()).read();
    ASSERT_EQ(uses.size(), size_t(threads * each));
    for (int t = 0; t < threads; ++t) {
        std::vector<qint64> words;
        for (const WritingToolsUse& u : uses)
            if (u.tool == QString::number(t))
                words.push_back(u.words);
        std::vector<qint64> expected(each);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(words, expected) << "thread " << t;
    }
}

} // namespace
} // namespace lumavert
