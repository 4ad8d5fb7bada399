#include "app/meetings/MeetingControllerServices.h"

#include "core/cloud/WebSocketTransport.h"
#include "platform/Workspace.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

// A desktop whose window list never answers until the test lets it, as a call application
// that hangs in the middle of a read.
class StuckWorkspace final : public Workspace
{
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::optional<RunningApplication> runningApplication(qint32) override { return std::nullopt; }
    QByteArray processName(qint32) override { return {}; }
    std::optional<std::vector<ClientWindow>> clientWindows() override
    {
        gate.wait();
        return std::nullopt;
    }
    test::Gate gate;
};

class Owner final : public MeetingSpeakerWatcher::Owner
{
public:
    double recordingSeconds() override { return 0; }
    void save(const MeetingRoster&, const MeetingCaptions&) override { }
    void live(const MeetingLiveCall&) override { }
};

TEST(MeetingCallWatch, AStopDoesNotWaitForACallApplicationThatHangs)
{
    FakeClock clock;
    auto workspace = std::make_shared<StuckWorkspace>();
    MeetingSpeakerWatcher::Services services;
    services.reader = std::make_shared<FakeAccessibilityReader>();
    services.workspace = workspace;
    services.clock = &clock;
    auto watch = MeetingControllerServices::callWatches(services)->make(
        std::make_shared<Owner>(), QStringLiteral("Sara"));
    watch->start();
    // The first poll reads the window list on the watcher's queue, and hangs there.
    ASSERT_TRUE(test::spinUntil([&] { return workspace->gate.hasWaiter(); }, 5000));

    std::atomic<bool> released = false;
    std::atomic<bool> stopped = false;
    // Lets the read go after six seconds at most, so that a stop that waits for it ends.
    std::thread release([&] {
        for (int i = 0; i < 120 && !stopped; ++i)
            std::this_thread::sleep_for(50ms);
        released = !stopped;
        workspace->gate.open();
    });
    watch->stop();
    stopped = true;
    EXPECT_FALSE(released) << "the stop waited for the hung read";
    watch.reset();
    workspace->gate.open();
    release.join();
    // The watcher left behind goes once its queue is free.
    for (int i = 0; i < 20; ++i)
        test::spinUntil([] { return false; }, 50);
}

} // namespace

namespace {

TEST(MeetingTranslationConnections, PlainSocketsCarryTheKeyOnlyToThisComputer)
{
    struct Case
    {
        const char* override;
        const char* url;
    };
    const Case cases[] = {
        { "", "wss://generativelanguage.googleapis.com" },
        { "http://127.0.0.1:8931", "ws://127.0.0.1:8931" },
        { "http://localhost:8931", "ws://localhost:8931" },
        { "http://example.com:8931", "wss://generativelanguage.googleapis.com" },
        { "https://example.com", "wss://example.com" },
    };
    test::freshDefaults();
    const auto connections = MeetingControllerServices::translationConnections();
    for (const Case& c : cases) {
        UserDefaults::standard()->set(
            QStringLiteral("endpointOverride"), QString::fromLatin1(c.override));
        const auto transport = std::dynamic_pointer_cast<WebSocketTransport>(
            connections->open(SecretBytes(QByteArrayView("k"))));
        ASSERT_TRUE(transport) << c.override;
        EXPECT_EQ(
            transport->address().adjusted(QUrl::RemovePath).toString(), QString::fromLatin1(c.url))
            << c.override;
    }
}

} // namespace
