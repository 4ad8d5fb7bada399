#include "core/history/SessionFolderLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lumavert {
namespace {

int readCount(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toInt() : 0;
}

void writeCount(const QString& path, int value)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(value));
}

TEST(SessionFolderLockTest, ReadModifyWritesOfOneFolderNeverInterleave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("session"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString counter = folder + QStringLiteral("/count");
    // Every writer names the same folder its own way.
    const QStringList spellings { folder, folder + QLatin1Char('/'),
        dir.path() + QStringLiteral("/./session"), dir.path() + QStringLiteral("/x/../session") };
    constexpr int rounds = 150;
    std::vector<std::thread> writers;
    for (const QString& spelling : spellings) {
        writers.emplace_back([&, spelling] {
            for (int i = 0; i < rounds; ++i) {
                SessionFolderLock::withLock(spelling, [&] {
                    const int seen = readCount(counter);
                    std::this_thread::yield();
                    writeCount(counter, seen + 1);
                });
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(readCount(counter), rounds * int(spellings.size()));
    EXPECT_EQ(SessionFolderLock::activeFolders(), 0);
}

TEST(SessionFolderLockTest, NestedUseOnOneThreadAndOtherFoldersDoNotBlock)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    bool ran = false;
    SessionFolderLock outer(a);
    SessionFolderLock::withLock(a, [&] {
        std::thread other([&] { SessionFolderLock::withLock(b, [&] { ran = true; }); });
        other.join();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(SessionFolderLock::activeFolders(), 1);
}

} // namespace
} // namespace lumavert
