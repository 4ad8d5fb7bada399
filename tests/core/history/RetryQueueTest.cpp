#include "core/history/RetryQueue.h"
#include "core/history/RecoveryScanner.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "tests/core/history/HistorySessionFixture.h"
#include "tests/core/history/LogCapture.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <qcoro/qcorotask.h>

namespace lumavert {
namespace {

using Status = SessionMeta::Status;
using Outcome = RetryQueue::RetryOutcome;
using Path = NetworkMonitor::PathStatus;
using test::FakeTranscriptionService;

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

class RetryQueueTest : public test::HistorySessionFixture
{
protected:
    void SetUp() override
    {
        HistorySessionFixture::SetUp();
        service = std::make_shared<FakeTranscriptionService>();
        makeQueue(std::nullopt);
    }

    // `initial`: what the network monitor reports right after it starts (nothing: no report).
    void makeQueue(std::optional<Path> initial)
    {
        auto fake = std::make_unique<FakeNetworkMonitor>(initial);
        monitor = fake.get();
        queue = std::make_unique<RetryQueue>(store, service, std::move(fake));
        QObject::connect(
            queue.get(), &RetryQueue::drained, [this](int count) { drained.push_back(count); });
        QObject::connect(queue.get(), &RetryQueue::drainBlocked,
            [this](const TranscriptionError& error) { blocked.push_back(error); });
    }

    // A queued session, indexed; the newest `minutesAgo` is drained last.
    SessionMeta queued(const QString& name, qint64 minutesAgo, int audioBytes = 320000)
    {
        return makeSession({ name, Status::queuedForRetry, minutesAgo, audioBytes, std::nullopt,
                               QStringLiteral("offline") },
            kNow, true);
    }
    // The record apart from the receipt that every attempt adds to.
    SessionMeta withoutReceipt(const QString& name)
    {
        SessionMeta meta = record(name);
        meta.sent.reset();
        return meta;
    }
    bool isCandidate(const SessionMeta& meta)
    {
        for (const auto& r : store->retryCandidates()) {
            if (r.id == SessionMeta::idText(meta.id))
                return true;
        }
        return false;
    }

    std::shared_ptr<FakeTranscriptionService> service;
    FakeNetworkMonitor* monitor = nullptr;
    std::unique_ptr<RetryQueue> queue;
    std::vector<int> drained;
    std::vector<TranscriptionError> blocked;
};

TEST_F(RetryQueueTest, EachTranscriptionOutcomeLeavesItsMarkOnTheRecord)
{
    struct Case
    {
        const char* label;
        TranscriptionOutcome outcome;
        Status status;
        std::optional<QString> errorCode;
        std::optional<QString> errorMessage;
        bool stillCandidate;
        const char* logLine;
    };
    const auto fail
        = [](const TranscriptionError& e) { return FakeTranscriptionService::failure(e); };
    const auto offline = QStringLiteral("offline");
    const std::vector<Case> cases {
        { "success keeps the earlier code", FakeTranscriptionService::success("raw", "Clean."),
            Status::recovered, offline, std::nullopt, false, nullptr },
        { "network", fail(TranscriptionError::network("reset")), Status::queuedForRetry, offline,
            std::nullopt, true, "RetryQueue: still offline — pausing drain" },
        { "offline", fail(TranscriptionError::offline()), Status::queuedForRetry, offline,
            std::nullopt, true, "RetryQueue: still offline — pausing drain" },
        { "transient limit", fail(TranscriptionError::rateLimitedTransient()),
            Status::queuedForRetry, offline, std::nullopt, true,
            "RetryQueue: still offline — pausing drain" },
        { "timeout", fail(TranscriptionError::timeout()), Status::queuedForRetry, offline,
            std::nullopt, true, "RetryQueue: still offline — pausing drain" },
        { "auth", fail(TranscriptionError::auth()), Status::queuedForRetry, offline, std::nullopt,
            true, "RetryQueue: drain blocked (auth) — keeping queue intact" },
        { "daily limit", fail(TranscriptionError::rateLimitedDaily()), Status::queuedForRetry,
            offline, std::nullopt, true,
            "RetryQueue: drain blocked (rateLimitedDaily) — keeping queue intact" },
        { "bad request", fail(TranscriptionError::badRequest("audio too long")), Status::failed,
            QStringLiteral("bad_request"), QStringLiteral("audio too long"), false,
            "RetryQueue: permanent failure for " },
        { "model without detail", fail(TranscriptionError::modelUnavailable("gemini-x")),
            Status::failed, QStringLiteral("model"),
            QStringLiteral("model gemini-x not accessible"), false, nullptr },
        { "model with detail",
            fail(TranscriptionError::modelUnavailable("gemini-x", QStringLiteral("retired"))),
            Status::failed, QStringLiteral("model"), QStringLiteral("retired"), false, nullptr },
        { "empty", fail(TranscriptionError::emptyTranscript()), Status::failed,
            QStringLiteral("retry_emptyTranscript"), std::nullopt, false, nullptr },
        { "safety", fail(TranscriptionError::safetyBlocked()), Status::failed,
            QStringLiteral("retry_safetyBlocked"), std::nullopt, false, nullptr },
        { "implausible", fail(TranscriptionError::implausible()), Status::failed,
            QStringLiteral("retry_implausible"), std::nullopt, false, nullptr },
        { "signed out", fail(TranscriptionError::signedOut()), Status::failed,
            QStringLiteral("retry_signedOut"), std::nullopt, false, nullptr },
        { "not a transcription error", FakeTranscriptionService::otherFailure("encoder broke"),
            Status::failed, QStringLiteral("retry_unexpected"), std::nullopt, false,
            "RetryQueue: unexpected error <private>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(folderOf("s")).removeRecursively();
        store->deleteAll(false);
        drained.clear();
        blocked.clear();
        service->script = { c.outcome };
        const SessionMeta before = queued("s", 5);
        test::LogCapture log;

        makeQueue(std::nullopt);
        queue->start();

        EXPECT_FALSE(queue->isDraining());
        const SessionMeta after = record("s");
        EXPECT_EQ(after.status, c.status);
        EXPECT_EQ(after.errorCode, c.errorCode);
        EXPECT_EQ(after.errorMessage, c.errorMessage);
        EXPECT_EQ(isCandidate(after), c.stillCandidate);
        EXPECT_EQ(row(after), DictationRecord(after, folderOf("s")));
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine)));
        }
        // The attempt's sends are in the receipt, whatever came of it.
        ASSERT_TRUE(after.sent.has_value());
        EXPECT_EQ(after.sent->items.size(), 1u);

        const bool recovered = c.status == Status::recovered;
        EXPECT_EQ(drained, recovered ? std::vector<int> { 1 } : std::vector<int> {});
        if (recovered) {
            EXPECT_EQ(after.rawTranscript, QStringLiteral("raw"));
            EXPECT_EQ(after.cleanedTranscript, QStringLiteral("Clean."));
            EXPECT_EQ(after.modelID, QStringLiteral("fake-model"));
        }
        const bool isBlocked = QByteArray(c.logLine ? c.logLine : "").contains("blocked");
        ASSERT_EQ(blocked.size(), isBlocked ? 1u : 0u);
        if (isBlocked) {
            EXPECT_EQ(TranscriptionFailure(blocked[0]), c.outcome.error());
        }
    }
}

TEST_F(RetryQueueTest, StillOfflinePausesTheDrainAfterWhatWasRecovered)
{
    const SessionMeta first = queued("first", 30);
    const SessionMeta second = queued("second", 20);
    const SessionMeta third = queued("third", 10);
    service->script = { FakeTranscriptionService::success("one", "One."),
        FakeTranscriptionService::failure(TranscriptionError::offline()) };

    queue->start();

    ASSERT_EQ(service->calls.size(), 2u);
    EXPECT_EQ(service->calls[0].audioPath, FileLayout::audioCAF(folderOf("first")));
    EXPECT_EQ(record("first").status, Status::recovered);
    EXPECT_EQ(withoutReceipt("second"), second);
    EXPECT_TRUE(record("second").sent.has_value());
    EXPECT_EQ(record("third"), third); // never tried
    EXPECT_EQ(drained, std::vector<int> { 1 });
}

TEST_F(RetryQueueTest, ARejectedKeyStopsTheDrainAndKeepsTheQueue)
{
    const SessionMeta first = queued("first", 30);
    const SessionMeta second = queued("second", 20);
    service->script = { FakeTranscriptionService::failure(TranscriptionError::auth()) };

    queue->start();

    EXPECT_EQ(service->calls.size(), 1u);
    EXPECT_TRUE(drained.empty());
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0], TranscriptionError::auth());
    EXPECT_EQ(record("second"), second);
    EXPECT_EQ(store->retryCandidates().size(), 2u);
}

TEST_F(RetryQueueTest, PurgedAudioAndTranscriptsInHandAreSettledWithoutARequest)
{
    queued("purged", 30, 0);
    const SessionMeta inHand
        = makeSession({ "inHand", Status::failed, 20, 320000, QStringLiteral("already here"),
                          QStringLiteral("network") },
            kNow, true);
    queued("normal", 10);
    service->script = { FakeTranscriptionService::success("three", "Three.") };

    queue->start();

    EXPECT_EQ(record("purged").status, Status::failed);
    EXPECT_EQ(record("purged").errorCode, QStringLiteral("audio_purged"));
    EXPECT_EQ(record("inHand").status, Status::recovered);
    EXPECT_FALSE(record("inHand").errorCode.has_value());
    EXPECT_EQ(record("inHand").rawTranscript, QStringLiteral("already here"));
    EXPECT_EQ(record("normal").status, Status::recovered);
    ASSERT_EQ(service->calls.size(), 1u); // only "normal" needed the network
    EXPECT_EQ(drained, std::vector<int> { 2 });
    EXPECT_TRUE(store->retryCandidates().empty());
}

// Audio whose reading ended the process during an earlier retry is never read again, and kept.
TEST_F(RetryQueueTest, ARecordingThatEndedAnEarlierRetryIsNotReadAgain)
{
    queued("crashed", 30);
    queued("normal", 10);
    RecoveryScanner::markReading(folderOf("crashed")); // left behind by the process that died
    service->holdCalls = true;
    service->script = { FakeTranscriptionService::success("two", "Two.") };

    queue->start();
    ASSERT_TRUE(service->hasHeldCall());
    EXPECT_TRUE(RecoveryScanner::readingEndedTheProcess(folderOf("normal"))); // while it is read
    service->release();
    ASSERT_TRUE(test::spinUntil([&] { return !queue->isDraining(); }));

    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].audioPath, FileLayout::audioCAF(folderOf("normal")));
    EXPECT_FALSE(RecoveryScanner::readingEndedTheProcess(folderOf("normal")));
    EXPECT_EQ(record("normal").status, Status::recovered);
    EXPECT_EQ(record("crashed").status, Status::failed);
    EXPECT_EQ(record("crashed").errorCode, RecoveryScanner::crashedCode);
    EXPECT_TRUE(QFileInfo::exists(FileLayout::audioCAF(folderOf("crashed"))));
    EXPECT_TRUE(store->retryCandidates().empty());
}

TEST_F(RetryQueueTest, NoCandidatesMeansNoCallsAtAll)
{
    makeSession({ "done", Status::inserted, 5, 320000, QStringLiteral("fine") }, kNow, true);
    queue->start();
    EXPECT_FALSE(queue->isDraining());
    EXPECT_TRUE(service->calls.empty());
    EXPECT_TRUE(drained.empty());
    EXPECT_TRUE(blocked.empty());
}

TEST_F(RetryQueueTest, EachReturnOfTheNetworkStartsOneDrain)
{
    makeQueue(Path::unsatisfied);
    const SessionMeta waiting = queued("waiting", 5); // stays offline: the fake's fallback
    test::LogCapture log;

    queue->start();
    EXPECT_EQ(service->calls.size(), 1u); // the drain at start

    monitor->update(Path::satisfied);
    monitor->update(Path::satisfied); // no change: no drain
    monitor->update(Path::requiresConnection);
    monitor->update(Path::unsatisfied);
    monitor->update(Path::satisfied);

    EXPECT_EQ(service->calls.size(), 3u);
    EXPECT_EQ(log.count(QStringLiteral("RetryQueue: network restored — draining")), 2);
    EXPECT_EQ(log.count(QStringLiteral("RetryQueue: still offline — pausing drain")), 3);
    EXPECT_EQ(withoutReceipt("waiting"), waiting);
    EXPECT_EQ(record("waiting").sent->items.at(0).times, 3); // three attempts, one merged item
}

TEST_F(RetryQueueTest, TheFirstReportOfAUsableNetworkFindsTheStartDrainRunning)
{
    makeQueue(Path::satisfied);
    queued("waiting", 5);
    service->holdCalls = true;

    queue->start(); // the report's drain holds the one request; the start drain finds it busy

    EXPECT_TRUE(queue->isDraining());
    EXPECT_EQ(service->calls.size(), 1u);
    service->release();
    EXPECT_FALSE(queue->isDraining());
    EXPECT_EQ(service->calls.size(), 1u);
}

TEST_F(RetryQueueTest, SingleRetries)
{
    const SessionMeta first = queued("first", 30);
    const SessionMeta second = queued("second", 20);
    const auto rows = store->retryCandidates();
    ASSERT_EQ(rows.size(), 2u);

    // While a drain holds its request, a single retry is refused.
    service->holdCalls = true;
    service->script = { FakeTranscriptionService::success("a", "A."),
        FakeTranscriptionService::failure(TranscriptionError::offline()) };
    queue->start();
    ASSERT_TRUE(service->hasHeldCall());
    EXPECT_EQ(QCoro::waitFor(queue->retry(rows[1])), Outcome::busy);
    service->release();
    ASSERT_TRUE(service->hasHeldCall());
    service->release();
    EXPECT_FALSE(queue->isDraining());
    EXPECT_EQ(drained, std::vector<int> { 1 });
    service->holdCalls = false;

    // The index may be behind the record.
    SessionMeta inserted = record("second");
    inserted.status = Status::inserted;
    inserted.write(folderOf("second"));
    EXPECT_EQ(QCoro::waitFor(queue->retry(rows[1])), Outcome::alreadyDone);

    const SessionMeta third = queued("third", 10);
    service->script = { FakeTranscriptionService::failure(TranscriptionError::timeout()),
        FakeTranscriptionService::failure(TranscriptionError::rateLimitedDaily()),
        FakeTranscriptionService::failure(TranscriptionError::safetyBlocked()),
        FakeTranscriptionService::success("c", "C.") };
    const DictationRecord thirdRow(third, folderOf("third"));
    EXPECT_EQ(QCoro::waitFor(queue->retry(thirdRow)), Outcome::stillOffline);
    EXPECT_EQ(QCoro::waitFor(queue->retry(thirdRow)), Outcome::blocked);
    EXPECT_EQ(blocked, std::vector<TranscriptionError> { TranscriptionError::rateLimitedDaily() });
    EXPECT_EQ(QCoro::waitFor(queue->retry(thirdRow)), Outcome::failed);

    // A user's retry of a session that failed for good is still honoured.
    EXPECT_EQ(QCoro::waitFor(queue->retry(thirdRow)), Outcome::recovered);
    EXPECT_EQ(drained, (std::vector<int> { 1, 1 }));
    EXPECT_EQ(record("third").status, Status::recovered);
}

TEST_F(RetryQueueTest, ADictationTypedOfflineIsHeardByTheCloudOnTheUsersRetry)
{
    struct Case
    {
        const char* name;
        TranscriptionOutcome outcome;
        Outcome result;
        // What the record keeps: the cloud's transcript, or the one typed on the computer.
        QString cleaned;
        bool stillOnDevice;
    };
    const Case cases[] = {
        { "the cloud answers", FakeTranscriptionService::success("cloud raw", "Cloud."),
            Outcome::recovered, QStringLiteral("Cloud."), false },
        { "still offline", FakeTranscriptionService::failure(TranscriptionError::offline()),
            Outcome::stillOffline, QStringLiteral("typed here"), true },
        { "the cloud refuses it",
            FakeTranscriptionService::failure(TranscriptionError::safetyBlocked()), Outcome::failed,
            QStringLiteral("typed here"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folderOf("offline")).removeRecursively();
        store->deleteAll(false);
        SessionMeta typed = makeSession(
            { "offline", Status::inserted, 5, 320000, QStringLiteral("typed here") }, kNow);
        typed.onDeviceModel = QStringLiteral("pocketsphinx");
        ASSERT_TRUE(typed.write(folderOf("offline")));
        store->upsert(typed, folderOf("offline"));
        const std::optional<DictationRecord> listed = row(typed);
        ASSERT_TRUE(listed);
        // The index knows it, so History can offer the retry.
        EXPECT_EQ(listed->onDeviceModel, QStringLiteral("pocketsphinx"));
        // Never retried behind the user's back: it was typed.
        EXPECT_FALSE(isCandidate(typed));

        service->script = { c.outcome };
        EXPECT_EQ(QCoro::waitFor(queue->retry(*listed)), c.result);
        const SessionMeta after = record("offline");
        EXPECT_EQ(after.cleanedTranscript, c.cleaned);
        EXPECT_EQ(after.heardOnlyOnDevice(), c.stillOnDevice);
        EXPECT_EQ(after.status, c.stillOnDevice ? Status::inserted : Status::recovered);
        EXPECT_EQ(row(after), DictationRecord(after, folderOf("offline")));
    }
}

TEST_F(RetryQueueTest, ARowPointingOutsideTheRecordingsFolderIsSkipped)
{
    const QString outside = m_dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(outside);
    SessionMeta meta(QUuid::createUuid(), kNow, Status::queuedForRetry);
    ASSERT_TRUE(meta.write(outside));
    writeFile(FileLayout::audioCAF(outside), QByteArray(320000, '\0'));
    store->upsert(meta, outside);

    EXPECT_EQ(QCoro::waitFor(queue->retry(DictationRecord(meta, outside))), Outcome::alreadyDone);
    queue->start();
    EXPECT_TRUE(service->calls.empty());
}

} // namespace
} // namespace lumavert
