#include "core/history/SessionMetaWriter.h"

#include "core/foundation/FileLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lumavert;

namespace {

SessionMeta record(SessionMeta::Status status, const QString& transcript = {})
{
    SessionMeta meta(QUuid::fromString(QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5")),
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), status);
    if (!transcript.isEmpty())
        meta.cleanedTranscript = transcript;
    return meta;
}

std::optional<SessionMeta> onDisk(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("meta.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return SessionMeta::decoded(file.readAll());
}

void endStep()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class SessionMetaWriterTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }
};

TEST_F(SessionMetaWriterTest, NewestRecordOfAStepIsWhatLandsAndIsSeenMeanwhile)
{
    SessionMetaWriter writer;
    writer.submit(folder(), record(SessionMeta::Status::recording));
    writer.submit(folder(), record(SessionMeta::Status::recorded));
    writer.submit(folder(), record(SessionMeta::Status::transcribing, QStringLiteral("Hi.")));
    // Nothing is written before the step ends; readers see the newest record anyway.
    EXPECT_FALSE(onDisk(folder()).has_value());
    ASSERT_TRUE(writer.pending(folder()).has_value());
    EXPECT_EQ(writer.pending(folder())->cleanedTranscript, QStringLiteral("Hi."));

    endStep();
    writer.waitForIdle();
    EXPECT_EQ(onDisk(folder()), record(SessionMeta::Status::transcribing, QStringLiteral("Hi.")));
    EXPECT_FALSE(writer.pending(folder()).has_value());
    // No temporary file is left beside the record.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList { "meta.json" });
}

TEST_F(SessionMetaWriterTest, ImmediateWriteWinsOverAnOlderQueuedRecord)
{
    SessionMetaWriter writer;
    writer.submit(folder(), record(SessionMeta::Status::transcribing));
    ASSERT_TRUE(writer.writeNow(folder(), record(SessionMeta::Status::inserted)));
    EXPECT_EQ(onDisk(folder())->status, SessionMeta::Status::inserted);
    endStep();
    writer.waitForIdle();
    EXPECT_EQ(onDisk(folder())->status, SessionMeta::Status::inserted);
}

TEST_F(SessionMetaWriterTest, DiscardedFolderIsNotBroughtBackByAQueuedWrite)
{
    SessionMetaWriter writer;
    const QString session = QDir(folder()).filePath(QStringLiteral("session"));
    ASSERT_TRUE(QDir().mkpath(session));
    for (int i = 0; i < 50; ++i) {
        writer.submit(session, record(SessionMeta::Status::recording));
        endStep();
    }
    writer.discard(session);
    ASSERT_TRUE(QDir(session).removeRecursively());
    endStep();
    writer.waitForIdle();
    EXPECT_FALSE(QDir(session).exists());
    EXPECT_FALSE(writer.pending(session).has_value());
}

TEST_F(SessionMetaWriterTest, RecordForAVanishedFolderIsDroppedAndTheNextFolderStillWrites)
{
    SessionMetaWriter writer;
    const QString gone = QDir(folder()).filePath(QStringLiteral("gone"));
    writer.submit(gone, record(SessionMeta::Status::recording));
    writer.submit(folder(), record(SessionMeta::Status::failed));
    endStep();
    writer.waitForIdle();
    EXPECT_FALSE(writer.pending(gone).has_value());
    EXPECT_FALSE(QDir(gone).exists());
    EXPECT_EQ(onDisk(folder())->status, SessionMeta::Status::failed);
}

TEST_F(SessionMetaWriterTest, WritesFromAThreadWithoutAnEventLoopGoStraightOn)
{
    SessionMetaWriter writer;
    std::thread other([&] { writer.submit(folder(), record(SessionMeta::Status::cancelled)); });
    other.join();
    writer.waitForIdle();
    EXPECT_EQ(onDisk(folder())->status, SessionMeta::Status::cancelled);
}

// Every flush the writer asks of the disk, with the thread that asked.
struct Flushes
{
    struct Flush
    {
        QString path;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Flush> seen;

    SessionMetaWriter::Sync sync()
    {
        return [this](int, const QString& path) {
            std::lock_guard lock(mutex);
            seen.push_back({ QDir::cleanPath(path), std::this_thread::get_id() });
            return 0;
        };
    }
    QStringList paths(bool onThisThread)
    {
        std::lock_guard lock(mutex);
        QStringList list;
        for (const Flush& flush : seen)
            if ((flush.thread == std::this_thread::get_id()) == onThisThread)
                list << flush.path;
        return list;
    }
};

TEST_F(SessionMetaWriterTest, ImmediateWriteFlushesOnTheCallersThreadOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        SessionMetaWriter::Flush flush;
        bool flushedByTheCaller;
    };
    for (const Case& row :
        { Case { "before returning", SessionMetaWriter::Flush::beforeReturning, true },
            Case { "afterwards", SessionMetaWriter::Flush::afterwards, false } }) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString folder = QDir::cleanPath(dir.path());
        Flushes flushes;
        SessionMetaWriter writer(flushes.sync());
        const SessionMeta meta = record(SessionMeta::Status::transcribing, QStringLiteral("Hi."));
        ASSERT_TRUE(writer.writeNow(folder, meta, row.flush));
        // In the file as the call returns, whichever thread flushes it.
        EXPECT_EQ(onDisk(folder), meta);
        writer.waitForIdle();
        const QStringList both { FileLayout::metaJSON(folder), folder };
        EXPECT_EQ(flushes.paths(true), row.flushedByTheCaller ? both : QStringList {});
        EXPECT_EQ(flushes.paths(false), row.flushedByTheCaller ? QStringList {} : both);
    }
}

TEST_F(SessionMetaWriterTest, ImmediateWriteDoesNotWaitForABackgroundFlushOfTheSameRecord)
{
    // A busy disk holds the writer's flush of a new transcript; the write in front of the
    // insertion must not wait for it, and the flush still comes after its rename.
    std::mutex mutex;
    std::condition_variable changed;
    bool flushing = false;
    bool released = false;
    Flushes flushes;
    const SessionMetaWriter::Sync seen = flushes.sync();
    SessionMetaWriter writer([&](int fd, const QString& path) {
        std::unique_lock lock(mutex);
        flushing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return seen(fd, path);
    });
    const QString clean = QDir::cleanPath(folder());
    const auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    // Before the fix the immediate write waited here for the whole flush: the bound ends it.
    std::thread bound([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; })) {
            released = true;
            changed.notify_all();
        }
    });
    std::thread other([&] {
        writer.submit(folder(), record(SessionMeta::Status::transcribing, QStringLiteral("Hi.")));
    });
    other.join();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return flushing; }));
    }

    const SessionMeta inserting
        = record(SessionMeta::Status::transcribing, QStringLiteral("Hi there."));
    ASSERT_TRUE(writer.writeNow(folder(), inserting, SessionMetaWriter::Flush::afterwards));
    bool waitedForTheFlush = false;
    {
        std::lock_guard lock(mutex);
        waitedForTheFlush = released;
    }
    EXPECT_FALSE(waitedForTheFlush);
    EXPECT_EQ(onDisk(folder()), inserting);
    release();
    bound.join();
    writer.waitForIdle();
    EXPECT_EQ(onDisk(folder()), inserting);
    const QStringList flushed = flushes.paths(false);
    EXPECT_TRUE(flushed.contains(FileLayout::metaJSON(clean))) << flushed.join(u' ').toStdString();
    EXPECT_EQ(flushed.isEmpty() ? QString() : flushed.last(), clean);
}

TEST_F(SessionMetaWriterTest, ImmediateWriteLeavesTheReplacedRecordForTheWriterToFree)
{
    // Freeing the replaced file is what waits, on ext4, for the session's audio flush under way:
    // the write in front of the insertion keeps it linked and the writer frees it afterwards.
    for (const SessionMetaWriter::Flush flush :
        { SessionMetaWriter::Flush::afterwards, SessionMetaWriter::Flush::beforeReturning }) {
        SCOPED_TRACE(flush == SessionMetaWriter::Flush::afterwards ? "afterwards" : "before");
        QTemporaryDir dir;
        const QString folder = QDir::cleanPath(dir.path());
        QFile audio(FileLayout::audioCAF(folder));
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        audio.write("caff");
        audio.close();
        std::mutex mutex;
        std::condition_variable changed;
        bool flushingAudio = false;
        bool released = false;
        SessionMetaWriter writer([&](int, const QString& path) {
            if (path != FileLayout::audioCAF(folder))
                return 0;
            std::unique_lock lock(mutex);
            flushingAudio = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            return 0;
        });
        ASSERT_TRUE(writer.writeNow(folder, record(SessionMeta::Status::recorded)));
        const int old = ::open(
            QFile::encodeName(FileLayout::metaJSON(folder)).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(old, 0);
        writer.flushSession(folder);
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return flushingAudio; }));
        }

        const SessionMeta inserting
            = record(SessionMeta::Status::transcribing, QStringLiteral("Hi there."));
        ASSERT_TRUE(writer.writeNow(folder, inserting, flush));
        EXPECT_EQ(onDisk(folder), inserting);
        struct stat status
        {
        };
        ASSERT_EQ(::fstat(old, &status), 0);
        EXPECT_EQ(status.st_nlink, 1u) << "the replaced record was freed by the caller";
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
        writer.waitForIdle();
        ASSERT_EQ(::fstat(old, &status), 0);
        EXPECT_EQ(status.st_nlink, 0u);
        ::close(old);
        EXPECT_EQ(onDisk(folder), inserting);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList { "audio.caf", "meta.json" }));
    }
}

TEST_F(SessionMetaWriterTest, SessionFlushWritesTheQueuedRecordThenFlushesAudioFirst)
{
    Flushes flushes;
    SessionMetaWriter writer(flushes.sync());
    QFile audio(FileLayout::audioCAF(folder()));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("caff");
    audio.close();
    // Still queued for the end of the step when the flush is asked for.
    writer.submit(folder(), record(SessionMeta::Status::recorded));
    writer.flushSession(folder());
    writer.waitForIdle();
    EXPECT_EQ(onDisk(folder())->status, SessionMeta::Status::recorded);
    const QString cleanFolder = QDir::cleanPath(folder());
    EXPECT_EQ(flushes.paths(false),
        (QStringList {
            FileLayout::audioCAF(cleanFolder), FileLayout::metaJSON(cleanFolder), cleanFolder }));
    EXPECT_TRUE(flushes.paths(true).isEmpty());
    endStep();
    writer.waitForIdle();
}

TEST(SessionMetaBackground, ReadSeesABackgroundRecordBeforeItLands)
{
    QTemporaryDir dir;
    record(SessionMeta::Status::recording).write(dir.path());
    record(SessionMeta::Status::heldSecure).writeInBackground(dir.path());
    EXPECT_EQ(SessionMeta::read(dir.path())->status, SessionMeta::Status::heldSecure);
    endStep();
    SessionMetaWriter::shared().waitForIdle();
    EXPECT_EQ(onDisk(dir.path())->status, SessionMeta::Status::heldSecure);
}

} // namespace
