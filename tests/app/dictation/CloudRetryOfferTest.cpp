#include "app/dictation/CloudRetryOffer.h"

#include "app/pill/RestingPill.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "tests/core/history/HistorySessionFixture.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/TestSupport.h"

#include <QFile>

namespace lumavert {
namespace {

using Path = NetworkMonitor::PathStatus;
using Status = SessionMeta::Status;
using test::FakeTranscriptionService;

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

class CloudRetryOfferTest : public test::HistorySessionFixture
{
protected:
    void SetUp() override
    {
        HistorySessionFixture::SetUp();
        service = std::make_shared<FakeTranscriptionService>();
        queue = std::make_unique<RetryQueue>(
            store, service, std::make_unique<FakeNetworkMonitor>(std::nullopt));
        QObject::connect(
            queue.get(), &RetryQueue::drained, [this](int count) { drained.push_back(count); });
    }
    // `initial`: the network's first report once the offer starts (nothing: none yet).
    void makeOffer(std::optional<Path> initial)
    {
        auto fake = std::make_unique<FakeNetworkMonitor>(initial);
        network = fake.get();
        offer = std::make_unique<CloudRetryOffer>(*queue, std::move(fake));
        QObject::connect(offer.get(), &CloudRetryOffer::offerReady,
            [this](const QString& text, PillAction action, double) {
                offers.push_back({ text, action });
            });
        offer->start();
    }
    // A dictation that landed, typed by the computer (`onDevice`) or heard by the cloud.
    SessionMeta landed(const QString& name, bool onDevice, int audioBytes = 320000)
    {
        SessionMeta meta = makeSession(
            { name, Status::inserted, 2, audioBytes, QStringLiteral("typed here") }, kNow, true);
        if (onDevice) {
            meta.onDeviceModel = QStringLiteral("pocketsphinx");
            EXPECT_TRUE(meta.write(folderOf(name)));
            store->upsert(meta, folderOf(name));
        }
        offer->sessionUpdated(meta, folderOf(name));
        return meta;
    }
    static void pressRetry()
    {
        NotificationCenter::defaultCenter().post(
            RestingPill::actionNotification, rawValue(PillAction::retryWithCloud));
    }

    std::shared_ptr<FakeTranscriptionService> service;
    std::unique_ptr<RetryQueue> queue;
    FakeNetworkMonitor* network = nullptr;
    std::unique_ptr<CloudRetryOffer> offer;
    std::vector<std::pair<QString, PillAction>> offers;
    std::vector<int> drained;
};

// The offer comes when the network comes back after the last dictation was typed offline, once,
// and only while the recording the cloud would hear is kept.
TEST_F(CloudRetryOfferTest, TheNetworksReturnOffersRetryForAnOfflineLastDictation)
{
    struct Case
    {
        const char* label;
        std::optional<Path> initial;
        std::vector<bool> dictations; // in order; true: typed on the computer
        int audioBytes;
        std::vector<Path> then;
        int offered;
    };
    const std::vector<Case> cases {
        { "offline, then back", Path::unsatisfied, { true }, 320000,
            { Path::satisfied, Path::satisfied }, 1 },
        { "back, lost, back again", Path::unsatisfied, { true }, 320000,
            { Path::satisfied, Path::unsatisfied, Path::requiresConnection, Path::satisfied }, 1 },
        { "online from the start", Path::satisfied, { true }, 320000, { Path::satisfied }, 0 },
        { "first report comes late", std::nullopt, { true }, 320000, { Path::satisfied }, 0 },
        { "a cloud dictation came after", Path::unsatisfied, { true, false }, 320000,
            { Path::satisfied }, 0 },
        { "the cloud heard it", Path::unsatisfied, { false }, 320000, { Path::satisfied }, 0 },
        { "its recording is gone", Path::unsatisfied, { true }, 0, { Path::satisfied }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        offers.clear();
        makeOffer(c.initial);
        int n = 0;
        for (const bool onDevice : c.dictations)
            landed(QStringLiteral("%1-%2").arg(c.label).arg(n++), onDevice, c.audioBytes);
        for (const Path path : c.then)
            network->update(path);
        ASSERT_EQ(int(offers.size()), c.offered);
        for (const auto& [text, action] : offers) {
            EXPECT_EQ(action, PillAction::retryWithCloud);
            EXPECT_EQ(title(action), "Retry");
            EXPECT_EQ(text, CloudRetryOffer::offerText);
        }
    }
}

// The pill's Retry goes through the retry queue as History's does: the cloud's text replaces the
// typed one; offline again, the typed text stays and the offer returns with the network.
TEST_F(CloudRetryOfferTest, RetryInThePillHearsTheDictationAgainThroughTheRetryQueue)
{
    makeOffer(Path::unsatisfied);
    // Pressed with nothing offered, it does nothing.
    pressRetry();
    EXPECT_TRUE(service->calls.empty());

    landed(QStringLiteral("older"), true);
    landed(QStringLiteral("offline"), true);
    service->script = { FakeTranscriptionService::failure(TranscriptionError::offline()) };
    network->update(Path::satisfied);
    ASSERT_EQ(offers.size(), 1U);
    pressRetry();
    ASSERT_TRUE(test::spinUntil([&] { return !service->calls.empty() && !queue->isDraining(); }));
    EXPECT_EQ(record("offline").cleanedTranscript, QStringLiteral("typed here"));
    EXPECT_TRUE(record("offline").heardOnlyOnDevice());
    EXPECT_TRUE(offer->hasCandidate());

    network->update(Path::unsatisfied);
    network->update(Path::satisfied);
    ASSERT_EQ(offers.size(), 2U);
    service->script = { FakeTranscriptionService::success("cloud raw", "Cloud.") };
    pressRetry();
    ASSERT_TRUE(test::spinUntil([&] { return !drained.empty(); }));
    ASSERT_EQ(service->calls.size(), 2U);
    // The last dictation only: the one before it keeps what was typed.
    EXPECT_TRUE(service->calls.back().audioPath.startsWith(folderOf("offline")));
    const SessionMeta after = record("offline");
    EXPECT_EQ(after.cleanedTranscript, QStringLiteral("Cloud."));
    EXPECT_EQ(after.status, Status::recovered);
    EXPECT_FALSE(after.heardOnlyOnDevice());
    EXPECT_EQ(drained, std::vector<int> { 1 });
    EXPECT_TRUE(record("older").heardOnlyOnDevice());

    // Done: another press, or another return of the network, asks nothing more.
    EXPECT_FALSE(offer->hasCandidate());
    pressRetry();
    network->update(Path::unsatisfied);
    network->update(Path::satisfied);
    QCoreApplication::processEvents();
    EXPECT_EQ(service->calls.size(), 2U);
    EXPECT_EQ(offers.size(), 2U);
}

} // namespace
} // namespace lumavert
