#include "core/history/SessionMetaWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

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
