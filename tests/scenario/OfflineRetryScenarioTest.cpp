#include "tests/scenario/DictationScenario.h"

#include "base/Log.h"
#include "core/cloud/GeminiTranscriptionService.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/history/HistoryStore.h"
#include "core/history/RetryQueue.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeGeminiServer.h"

#include <QDirIterator>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace lumavert::test {
namespace {

const QByteArray kInteractions = QByteArrayLiteral("/v1beta/interactions");

// The whole road with the real Gemini client over a fake server: a dictation made while the
// server cannot be reached is kept, and the retry queue sends it once the network is back.
class OfflineRetry : public DictationScenario
{
protected:
    void SetUp() override
    {
        DictationScenario::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        UserDefaults::standard()->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
        // Real request deadlines (never reached here): the fake clock keeps the service's pauses.
        gemini = std::make_unique<GeminiClient>(
            [] { return std::optional(SecretBytes::fromUtf16(kTestKey)); }, Clock::system());
        service = std::make_shared<GeminiTranscriptionService>(gemini.get(), clock);
    }

    void TearDown() override
    {
        queue.reset();
        DictationScenario::TearDown();
    }

    void pointAt(const QUrl& endpoint)
    {
        UserDefaults::standard()->set(QStringLiteral("endpointOverride"), endpoint.toString());
    }

    // The scenario's coordinator, with the real transcription service in place of the script.
    void makeCoordinator()
    {
        upload = service;
        make();
    }

    // Key down, two seconds of speech written as the recording, key up; waits until the record
    // has `settled` status.
    QString dictate(SessionMeta::Status settled = SessionMeta::Status::queuedForRetry)
    {
        const QString folder = press();
        std::vector<qint16> speech(32000);
        for (size_t i = 0; i < speech.size(); ++i)
            speech[i] = qint16(9000 * std::sin(double(i) / 7.0) * ((i / 1600) % 2 ? 0.1 : 1.0));
        EXPECT_TRUE(PcmAudioFile::writeCaf(FileLayout::audioCAF(folder), 16000, 1, speech));
        release();
        EXPECT_TRUE(spinUntil([&] {
            const auto meta = record(folder);
            return meta && meta->status == settled;
        }));
        return folder;
    }

    QTemporaryDir dir;
    std::unique_ptr<GeminiClient> gemini;
    std::shared_ptr<GeminiTranscriptionService> service;
    std::unique_ptr<RetryQueue> queue;
};

TEST_F(OfflineRetry, KeptWhileTheServerIsUnreachableAndSentOnceItIsBack)
{
    // Nothing listens on port 9 of the loopback address.
    pointAt(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    makeCoordinator();
    const QString folder = dictate();

    const auto kept = record(folder);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->status, SessionMeta::Status::queuedForRetry);
    EXPECT_EQ(kept->errorCode, std::optional(QStringLiteral("offline")));
    EXPECT_TRUE(inserter->calls.empty());

    auto store = HistoryStore::open(
        dir.filePath(QStringLiteral("history.sqlite")), FileLayout::recordingsFolder());
    ASSERT_TRUE(store.has_value());
    (*store)->reindex(FileLayout::recordingsFolder());
    ASSERT_EQ((*store)->retryCandidates().size(), 1u);

    auto owned = std::make_unique<FakeNetworkMonitor>(NetworkMonitor::PathStatus::unsatisfied);
    FakeNetworkMonitor* monitor = owned.get();
    queue = std::make_unique<RetryQueue>(*store, service, std::move(owned));
    std::vector<int> drained;
    QObject::connect(
        queue.get(), &RetryQueue::drained, [&](int count) { drained.push_back(count); });
    queue->start();
    // The drain at start meets the same unreachable server and leaves the session queued.
    ASSERT_TRUE(spinUntil([&] { return !queue->isDraining(); }));
    EXPECT_EQ(record(folder)->status, SessionMeta::Status::queuedForRetry);
    EXPECT_TRUE(drained.empty());

    FakeGeminiServer server;
    server.enqueue(kInteractions,
        FakeGeminiServer::Answer::json(200, interactionAnswer(QStringLiteral("Back online."))));
    pointAt(server.endpoint());
    monitor->update(NetworkMonitor::PathStatus::satisfied);
    ASSERT_TRUE(spinUntil([&] { return !drained.empty() && !queue->isDraining(); }));

    EXPECT_EQ(drained, std::vector<int> { 1 });
    EXPECT_EQ(server.requests(kInteractions).size(), 1);
    const auto recovered = record(folder);
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ(recovered->rawTranscript, std::optional(QStringLiteral("Back online.")));
    EXPECT_TRUE((*store)->retryCandidates().empty());
    // A retried dictation lands in the history only.
    EXPECT_TRUE(inserter->calls.empty());

    // The network reported again: nothing is left to send.
    monitor->update(NetworkMonitor::PathStatus::unsatisfied);
    monitor->update(NetworkMonitor::PathStatus::satisfied);
    settle();
    EXPECT_TRUE(spinUntil([&] { return !queue->isDraining(); }));
    EXPECT_EQ(server.requests(kInteractions).size(), 1);
    EXPECT_EQ(drained, std::vector<int> { 1 });
}

// Every file under `folder` that holds `needle`.
QStringList filesHolding(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

// A server that echoes whole requests back, with developer logging on: the key is in no record,
// no history row and no log line, on the dictation's road and on the retry queue's.
TEST_F(OfflineRetry, AnEchoingServerLeavesTheKeyInNoFileAndNoLogLine)
{
    LogCapture log;
    Log::setRevealPrivate(true);
    FakeGeminiServer server;
    server.setEcho(400);
    pointAt(server.endpoint());
    makeCoordinator();
    const QString refused = dictate(SessionMeta::Status::failed);
    const auto meta = record(refused);
    ASSERT_TRUE(meta.has_value());
    ASSERT_TRUE(meta->errorMessage.has_value());
    EXPECT_TRUE(meta->errorMessage->contains(QStringLiteral("<redacted>")));

    // One more kept while offline, then refused by the echo when the queue retries it.
    pointAt(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    const QString kept = dictate();
    auto store = HistoryStore::open(
        dir.filePath(QStringLiteral("history.sqlite")), FileLayout::recordingsFolder());
    ASSERT_TRUE(store.has_value());
    (*store)->reindex(FileLayout::recordingsFolder());
    pointAt(server.endpoint());
    auto owned = std::make_unique<FakeNetworkMonitor>(NetworkMonitor::PathStatus::satisfied);
    queue = std::make_unique<RetryQueue>(*store, service, std::move(owned));
    queue->start();
    ASSERT_TRUE(spinUntil([&] {
        const auto retried = record(kept);
        return retried && retried->status == SessionMeta::Status::failed && !queue->isDraining();
    }));
    EXPECT_TRUE(
        record(kept)->errorMessage.value_or(QString()).contains(QStringLiteral("<redacted>")));
    Log::setRevealPrivate(false);

    const QByteArray key = kTestKey.toUtf8();
    ASSERT_TRUE(server.allReceived().contains(key)); // the echo had it to give back
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(filesHolding(data, key), QStringList());
    EXPECT_EQ(filesHolding(dir.path(), key), QStringList());
    EXPECT_FALSE(log.all().contains(kTestKey)) << log.all().toStdString();
}

} // namespace
} // namespace lumavert::test
