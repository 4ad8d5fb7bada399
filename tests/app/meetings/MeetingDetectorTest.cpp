#include "app/meetings/MeetingDetector.h"

#include "app/news/MeetingCalendarWatching.h"
#include "app/news/MeetingControlling.h"
#include "base/HandOver.h"
#include "core/foundation/KeychainStore.h"
#include "platform/ProcessAudio.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QSignalSpy>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

class FakeController final : public MeetingControlling
{
public:
    Phase phase() const override
    {
        return recording ? Phase { QUuid::createUuid(), {} } : Phase {};
    }
    bool demoRunning() const override { return false; }
    std::optional<MeetingSummary> loadMeeting(const QUuid&) override { return std::nullopt; }
    bool recording = false;
};

class FakeCalendar final : public MeetingCalendarWatching
{
public:
    void startWatching() override { }
    std::optional<QDateTime> lastOfferAt() const override { return offeredAt; }
    std::optional<QDateTime> offeredAt;
};

// The sound server's streams as the test sets them; a listing can be held back.
class TestAudio final : public ProcessAudio
{
public:
    std::vector<AudioProcessSnapshot> processes() override
    {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return !holdListing; });
        return m_processes;
    }
    void setProcesses(std::vector<AudioProcessSnapshot> processes)
    {
        std::lock_guard lock(m_mutex);
        m_processes = std::move(processes);
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            holdListing = false;
        }
        m_released.notify_all();
    }
    bool holdListing = false;

    // With `tells`, the news comes as the test tells it.
    bool watching() const override { return tells && serverAnswers; }
    bool watched() const { return receivers(SIGNAL(recordingChanged())) > 0; }
    // The news, heard on the sound server's own thread and handed over as the real one does.
    void tell()
    {
        if (tells)
            std::thread([this] { postTo(this, [this] { emit recordingChanged(); }); }).join();
    }
    bool tells = false;
    bool serverAnswers = true;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<AudioProcessSnapshot> m_processes;
};

AudioProcessSnapshot recorder(qint32 pid, const char* id)
{
    return AudioProcessSnapshot { quint32(pid), pid, QString::fromLatin1(id), false, true };
}

class MeetingDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
    }
    void TearDown() override { SecretStore::install(std::make_shared<FakeSecretStore>()); }

    MeetingDetector& detector()
    {
        if (!m_detector)
            m_detector = std::make_unique<MeetingDetector>(MeetingDetector::Services {
                audio, workspace, defaults, clock, controller, calendar, 1 });
        return *m_detector;
    }

    // One tick, waited out when it scans; true when it scanned.
    bool tick()
    {
        QSignalSpy scanned(&detector(), &MeetingDetector::scanned);
        detector().poll();
        // A quick scan may be over before poll() returns.
        if (scanned.count() == 0 && !detector().scanning())
            return false;
        if (scanned.count() == 0) {
            EXPECT_TRUE(scanned.wait(5000));
        }
        return true;
    }

    void hear(std::vector<AudioProcessSnapshot> processes)
    {
        audio->setProcesses(std::move(processes));
    }

    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<TestAudio> audio = std::make_shared<TestAudio>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeController> controller = std::make_shared<FakeController>();
    std::shared_ptr<FakeCalendar> calendar = std::make_shared<FakeCalendar>();

private:
    std::unique_ptr<MeetingDetector> m_detector;
};

TEST_F(MeetingDetectorTest, ANativeCallIsOfferedOnceByItsName)
{
    hear({ recorder(40, "us.zoom.Zoom") });
    EXPECT_TRUE(tick());
    ASSERT_TRUE(detector().suggestion());
    EXPECT_EQ(detector().suggestion()->name, QStringLiteral("Zoom call"));
    EXPECT_EQ(detector().suggestion()->bundleID, QStringLiteral("us.zoom.Zoom"));
    EXPECT_TRUE(detector().callActive());

    // Taken or dismissed, the same call is not offered again.
    detector().clearSuggestion();
    clock->advance(2s);
    EXPECT_TRUE(tick());
    EXPECT_FALSE(detector().suggestion());
}

TEST_F(MeetingDetectorTest, OurOwnCaptureNeverCounts)
{
    hear({ recorder(1, "us.zoom.Zoom") });
    EXPECT_TRUE(tick());
    EXPECT_FALSE(detector().callActive());
    EXPECT_FALSE(detector().suggestion());
}

// Suggestions off, or no key: nothing scans while nothing records, a shown offer goes and the
// last heard state stays; while recording, scans run whatever the setting and the key.
TEST_F(MeetingDetectorTest, WithoutSuggestionsOrAKeyOnlyARecordingScans)
{
    struct Case
    {
        const char* name;
        bool suggestionsOff;
        bool noKey;
    };
    for (const Case& c :
        { Case { "suggestions off", true, false }, Case { "no key", false, true } }) {
        SCOPED_TRACE(c.name);
        MeetingDetector::Services services { audio, workspace,
            std::make_shared<InMemoryUserDefaults>(), clock, controller, calendar, 1 };
        hear({ recorder(40, "us.zoom.Zoom") });
        MeetingDetector detector(services);
        controller->recording = false;
        QSignalSpy scanned(&detector, &MeetingDetector::scanned);
        const auto scan = [&] {
            const auto before = scanned.count();
            detector.poll();
            if (scanned.count() == before && detector.scanning()) {
                EXPECT_TRUE(scanned.wait(5000));
            }
            return scanned.count() > before;
        };
        ASSERT_TRUE(scan());
        ASSERT_TRUE(detector.suggestion());

        if (c.suggestionsOff)
            services.defaults->set(QStringLiteral("meetingSuggestions"), false);
        if (c.noKey) {
            ASSERT_TRUE(KeychainStore::deleteKey(false));
            clock->advance(31s);
        }
        hear({});
        EXPECT_FALSE(scan());
        EXPECT_FALSE(detector.suggestion());
        EXPECT_TRUE(detector.callActive()) << "nothing was scanned";

        controller->recording = true;
        EXPECT_TRUE(scan());
        EXPECT_FALSE(detector.callActive());
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
        clock->advance(31s);
    }
}

TEST_F(MeetingDetectorTest, TheKeyIsReadAgainOnlyAfterThirtySeconds)
{
    EXPECT_TRUE(detector().hasGeminiKey());
    ASSERT_TRUE(KeychainStore::deleteKey(false));
    clock->advance(30s);
    EXPECT_TRUE(detector().hasGeminiKey());
    clock->advance(1ms);
    EXPECT_FALSE(detector().hasGeminiKey());
}

TEST_F(MeetingDetectorTest, ANativeAppWinsOverABrowserThatShowsNoWindow)
{
    // Firefox records but shows no window; the Zoom client behind it is the call.
    hear({ recorder(30, "firefox"), recorder(40, "us.zoom.Zoom") });
    EXPECT_TRUE(tick());
    ASSERT_TRUE(detector().suggestion());
    EXPECT_EQ(detector().suggestion()->name, QStringLiteral("Zoom call"));
}

TEST_F(MeetingDetectorTest, ABrowserCallIsNamedFromItsFirstTitleUntilItEnds)
{
    workspace->titles[QStringLiteral("firefox")] = QStringLiteral("Inbox - Mozilla Firefox");
    hear({ recorder(30, "firefox") });
    EXPECT_TRUE(tick());
    ASSERT_TRUE(detector().suggestion());
    EXPECT_EQ(detector().suggestion()->name, QStringLiteral("Call in Firefox"));

    // The meeting tab comes to the front: the call keeps its first name.
    workspace->titles[QStringLiteral("firefox")] = QStringLiteral("Meet - abc-defg-hij - Firefox");
    clock->advance(2s);
    detector().clearSuggestion();
    EXPECT_TRUE(tick());
    hear({});
    clock->advance(21s);
    EXPECT_TRUE(tick());
    EXPECT_FALSE(detector().callActive());

    // Over: the next call in that browser is named afresh.
    hear({ recorder(30, "firefox") });
    clock->advance(2s);
    EXPECT_TRUE(tick());
    ASSERT_TRUE(detector().suggestion());
    EXPECT_EQ(detector().suggestion()->name, QStringLiteral("Google Meet call"));
}

TEST_F(MeetingDetectorTest, SafariCountsOnlyWhileInFront)
{
    workspace->add({ 50, QStringLiteral("com.apple.Safari"), QStringLiteral("Safari") });
    workspace->add({ 60, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor") });
    workspace->titles[QStringLiteral("com.apple.Safari")] = QStringLiteral("Zoom Meeting");
    hear({ recorder(51, "com.apple.WebKit.GPU") });
    workspace->setFrontmost(60);
    EXPECT_TRUE(tick());
    EXPECT_FALSE(detector().callActive());

    workspace->setFrontmost(50);
    EXPECT_TRUE(tick());
    EXPECT_TRUE(detector().callActive());
    ASSERT_TRUE(detector().suggestion());
    EXPECT_EQ(detector().suggestion()->name, QStringLiteral("Zoom call"));
}

TEST_F(MeetingDetectorTest, MutingABrowserCallMutesEveryLaterCallInIt)
{
    workspace->titles[QStringLiteral("firefox")] = QString();
    hear({ recorder(30, "firefox") });
    EXPECT_TRUE(tick());
    ASSERT_TRUE(detector().suggestion());
    detector().muteSuggestedApp();
    EXPECT_FALSE(detector().suggestion());
    EXPECT_EQ(defaults->stringArray(QString::fromLatin1(MeetingDetector::mutedKey)),
        QStringList { QStringLiteral("firefox") });

    // Another Firefox process, a new call later: still not offered.
    hear({});
    clock->advance(21s);
    EXPECT_TRUE(tick());
    hear({ recorder(31, "firefox-esr") });
    clock->advance(2s);
    EXPECT_TRUE(tick());
    EXPECT_TRUE(detector().callActive());
    EXPECT_FALSE(detector().suggestion());
}

TEST_F(MeetingDetectorTest, AMalformedMutedListCountsAsEmpty)
{
    defaults->set(QString::fromLatin1(MeetingDetector::mutedKey), QStringLiteral("us.zoom.Zoom"));
    hear({ recorder(40, "us.zoom.Zoom") });
    EXPECT_TRUE(tick());
    ASSERT_TRUE(detector().suggestion());
    detector().muteSuggestedApp();
    EXPECT_EQ(defaults->stringArray(QString::fromLatin1(MeetingDetector::mutedKey)),
        QStringList { QStringLiteral("us.zoom.Zoom") });
}

TEST_F(MeetingDetectorTest, AnOfferSoonAfterTheCalendarsReminderIsDroppedForGood)
{
    struct Case
    {
        std::chrono::seconds sinceReminder;
        bool offered;
    };
    for (const Case& c : { Case { 899s, false }, Case { 900s, true } }) {
        SCOPED_TRACE(c.sinceReminder.count());
        calendar->offeredAt = clock->now().addSecs(-c.sinceReminder.count());
        MeetingDetector detector({ audio, workspace, std::make_shared<InMemoryUserDefaults>(),
            clock, controller, calendar, 1 });
        hear({ recorder(40, "us.zoom.Zoom") });
        QSignalSpy scanned(&detector, &MeetingDetector::scanned);
        const auto scan = [&] {
            const auto before = scanned.count();
            detector.poll();
            if (scanned.count() == before) {
                EXPECT_TRUE(scanned.wait(5000));
            }
        };
        scan();
        EXPECT_EQ(detector.suggestion().has_value(), c.offered);

        // Later, the same call is not offered again.
        clock->advance(1000s);
        calendar->offeredAt.reset();
        scan();
        EXPECT_EQ(detector.suggestion().has_value(), c.offered);
    }
}

TEST_F(MeetingDetectorTest, ARecordedCallGoingQuietIsReportedOncePerSilence)
{
    hear({ recorder(40, "us.zoom.Zoom") });
    controller->recording = true;
    QSignalSpy ended(&detector(), &MeetingDetector::recordedCallEnded);
    EXPECT_TRUE(tick());
    EXPECT_EQ(detector().interval(), MeetingDetector::recordingInterval);

    hear({});
    clock->advance(500ms);
    EXPECT_TRUE(tick());
    EXPECT_EQ(ended.count(), 0) << "under a second of silence";
    clock->advance(500ms);
    EXPECT_TRUE(tick());
    EXPECT_EQ(ended.count(), 1);
    clock->advance(500ms);
    EXPECT_TRUE(tick());
    EXPECT_EQ(ended.count(), 1);

    hear({ recorder(40, "us.zoom.Zoom") });
    clock->advance(500ms);
    EXPECT_TRUE(tick());
    hear({});
    clock->advance(1s);
    EXPECT_TRUE(tick());
    EXPECT_EQ(ended.count(), 2);
}

TEST_F(MeetingDetectorTest, TheIntervalFollowsThePhaseAndASecondTickWaitsForTheScan)
{
    detector().setInterval(2);
    EXPECT_TRUE(detector().timerRunning());
    hear({ recorder(40, "us.zoom.Zoom") });
    controller->recording = true;
    // The scan's listing waits until the test lets it go.
    audio->holdListing = true;
    QSignalSpy scanned(&detector(), &MeetingDetector::scanned);
    detector().poll();
    // Half a second while a meeting records.
    EXPECT_EQ(detector().interval(), 0.5);
    EXPECT_TRUE(detector().scanning());
    // A tick while the scan runs is dropped.
    detector().poll();
    audio->release();
    ASSERT_TRUE(scanned.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(scanned.count(), 1);

    controller->recording = false;
    EXPECT_TRUE(tick());
    // Two seconds otherwise.
    EXPECT_EQ(detector().interval(), 2.0);
}

} // namespace

namespace {

TEST_F(MeetingDetectorTest, WithoutIdlePollingTheTimerRestsUntilARecording)
{
    MeetingDetector resting(MeetingDetector::Services {
        audio, workspace, defaults, clock, controller, calendar, 1, false });
    hear({ recorder(40, "us.zoom.Zoom") });
    resting.setInterval(2);
    resting.poll();
    EXPECT_FALSE(resting.timerRunning());
    EXPECT_FALSE(resting.scanning());
    EXPECT_FALSE(resting.suggestion());

    controller->recording = true;
    resting.setInterval(MeetingDetector::recordingInterval);
    QSignalSpy scanned(&resting, &MeetingDetector::scanned);
    resting.poll();
    EXPECT_TRUE(resting.timerRunning());
    if (scanned.count() == 0 && resting.scanning()) {
        EXPECT_TRUE(scanned.wait(5000));
    }
    EXPECT_EQ(scanned.count(), 1);
}

} // namespace

namespace {

// Between recordings the timer rests only where the sound server's news will start the next
// scan, and only while nothing is going on that a later tick must look at again.
TEST_F(MeetingDetectorTest, TheIdleTimerRestsOnlyWhereTheSoundServerTells)
{
    struct Case
    {
        const char* name;
        bool tells;
        bool serverAnswers;
        std::vector<AudioProcessSnapshot> heard;
        bool resting;
    };
    const Case cases[] = {
        { "no news from the server", false, true, {}, false },
        { "news, nothing records", true, true, {}, true },
        { "news, the server gone", true, false, {}, false },
        { "news, a program that is no call records", true, true,
            { recorder(70, "org.gnome.SoundRecorder") }, false },
        { "news, a call in hand", true, true, { recorder(40, "us.zoom.Zoom") }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->tells = c.tells;
        audio->serverAnswers = c.serverAnswers;
        hear(c.heard);
        MeetingDetector detector({ audio, workspace, std::make_shared<InMemoryUserDefaults>(),
            clock, controller, calendar, 1 });
        detector.setInterval(MeetingDetector::idleInterval);
        QSignalSpy scanned(&detector, &MeetingDetector::scanned);
        detector.poll();
        if (scanned.count() == 0) {
            ASSERT_TRUE(scanned.wait(5000));
        }
        EXPECT_EQ(detector.timerRunning(), !c.resting);
    }
}

TEST_F(MeetingDetectorTest, TheSoundServersNewsStartsAScanAndACallEndsTheTimersRest)
{
    audio->tells = true;
    MeetingDetector detector({ audio, workspace, defaults, clock, controller, calendar, 1 });
    ASSERT_TRUE(audio->watched());
    QSignalSpy scanned(&detector, &MeetingDetector::scanned);
    // Until `scans` scans in all were handled; a quick one may be over before the trigger returns.
    const auto until = [&](int scans) {
        while (scanned.count() < scans)
            if (!scanned.wait(5000))
                return false;
        return true;
    };
    detector.setInterval(MeetingDetector::idleInterval);
    detector.poll();
    ASSERT_TRUE(until(1));
    ASSERT_FALSE(detector.timerRunning());

    // A call starts: the news alone finds it, and the timer runs for the call's graces.
    hear({ recorder(40, "us.zoom.Zoom") });
    audio->tell();
    ASSERT_TRUE(until(2));
    ASSERT_TRUE(detector.suggestion());
    EXPECT_TRUE(detector.timerRunning());

    // News while a scan runs brings one more scan after it.
    audio->holdListing = true;
    detector.poll();
    ASSERT_TRUE(detector.scanning());
    audio->tell();
    QCoreApplication::processEvents();
    hear({});
    audio->release();
    ASSERT_TRUE(until(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(scanned.count(), 4);
    EXPECT_FALSE(detector.callActive());
    EXPECT_TRUE(detector.timerRunning()) << "the call's end grace still runs";

    clock->advance(21s);
    detector.poll();
    ASSERT_TRUE(until(5));
    EXPECT_FALSE(detector.suggestion());
    EXPECT_FALSE(detector.timerRunning());
}

TEST_F(MeetingDetectorTest, TheWatchEndsWithTheDetector)
{
    audio->tells = true;
    {
        MeetingDetector detector({ audio, workspace, defaults, clock, controller, calendar, 1 });
        EXPECT_TRUE(audio->watched());
        // News handed over from the server's thread, not yet delivered as the detector goes.
        audio->tell();
    }
    EXPECT_FALSE(audio->watched());
    QCoreApplication::processEvents();
}

} // namespace
