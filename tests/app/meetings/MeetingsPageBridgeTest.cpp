#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingPageBridge.h"
#include "app/meetings/MeetingsPageModel.h"
#include "app/ui/KeyedListModel.h"
#include "core/foundation/KeychainStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/app/meetings/MeetingControllerFakes.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace test;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The page following the real meeting controller over its fakes: what the controller publishes
// reaches the page, and the page's edits go through the controller to the store.
class MeetingsPageBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
        MeetingController::Services services;
        services.captures = captures;
        services.microphone = microphone;
        services.watches = watches;
        services.notesClients = std::make_shared<UnreachableClients>(clock);
        services.translations = std::make_shared<NoConnections>();
        services.card = card;
        services.calendar = calendar;
        services.imports = imports;
        services.clock = &clock;
        services.meterIntervalMs = 0;
        controller = std::make_unique<MeetingController>(MeetingStore(root.path()), services);
        controller->setDetector(detector.get());
        settle();
        actions = std::make_unique<ControllerPageActions>(*controller);
        page = std::make_unique<MeetingsPageModel>(
            MeetingsPageModel::Services { store, actions.get(), nullptr, &clock,
                UserDefaults::standard(), nullptr, QStringLiteral("Robin"), imports.get() });
        MeetingPageBridge::follow(*page, *controller);
    }
    void TearDown() override
    {
        page.reset();
        controller.reset();
        settle();
        SecretStore::install(std::make_shared<FakeSecretStore>());
    }

    QTemporaryDir root;
    std::shared_ptr<MeetingStore> store = std::make_shared<MeetingStore>(root.path());
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<InMemoryUserDefaultsBackend> defaults = test::freshDefaults();
    FakeClock clock;
    std::shared_ptr<FakeMeetingCaptures> captures = std::make_shared<FakeMeetingCaptures>();
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>(clock);
    std::shared_ptr<FakeCallWatches> watches = std::make_shared<FakeCallWatches>();
    std::shared_ptr<RecordingCard> card = std::make_shared<RecordingCard>();
    std::shared_ptr<FakeMeetingCalendar> calendar = std::make_shared<FakeMeetingCalendar>();
    std::shared_ptr<RecordingImportQueue> imports = std::make_shared<RecordingImportQueue>();
    std::shared_ptr<FakeCallDetector> detector = std::make_shared<FakeCallDetector>();
    std::unique_ptr<MeetingController> controller;
    std::unique_ptr<ControllerPageActions> actions;
    std::unique_ptr<MeetingsPageModel> page;
};

TEST_F(MeetingsPageBridgeTest, RecordingFromThePageShowsTheRecorderAndStopsIt)
{
    EXPECT_FALSE(page->recording());
    page->startRecording();
    settle();
    ASSERT_TRUE(controller->recording());
    EXPECT_TRUE(page->recording());
    EXPECT_EQ(page->elapsedText(), "0:00");
    clock.advance(std::chrono::seconds(65));
    EXPECT_EQ(page->elapsedText(), "1:05");
    // The meeting being recorded is not in the list.
    page->reload();
    ASSERT_TRUE(test::settle(*page));
    EXPECT_EQ(page->rowModel().count(), 0);
    page->stopRecording();
    settle();
    EXPECT_FALSE(controller->recording());
    EXPECT_FALSE(page->recording());
}

TEST_F(MeetingsPageBridgeTest, ARecordingsLastStepsShowOnItsRowAndPage)
{
    Meeting meeting = test::readyMeeting(QStringLiteral("Plan"), clock.now());
    meeting.status = Meeting::Status::processing();
    ASSERT_TRUE(store->save(meeting));
    page->reload();
    page->open(meeting.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(page->detailModel());
    ASSERT_TRUE(test::settle(*page));
    ASSERT_EQ(page->rowModel().count(), 1);
    EXPECT_EQ(page->rowModel().rows()[0].values.at(3).toString(), "Writing notes…");
    EXPECT_EQ(page->detailModel()->statusLine(), "Writing notes. Less than a minute.");

    imports->setStage(meeting.id, ImportQueue::Stage::of(ImportQueue::Stage::Case::naming));
    EXPECT_EQ(page->rowModel().rows()[0].values.at(3).toString(), "Finding names…");
    EXPECT_EQ(page->detailModel()->statusLine(), "Finding names…");
}

} // namespace
} // namespace lumavert
