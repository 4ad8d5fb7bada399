#include "app/meetings/MeetingController.h"
#include "app/meetings/ControllerNotepadSource.h"
#include "app/meetings/GuidedMeetingTour.h"
#include "app/meetings/MeetingPageBridge.h"

#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/TranslatedTranscript.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/app/meetings/MeetingControllerFakes.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::test;
using namespace std::chrono_literals;
using Event = MeetingController::Event;
using Kind = MeetingCardShowing::Content::Kind;
using Failure = MeetingNotesClient::Failure;

namespace {

template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

QString describe(const Event& event)
{
    return std::visit(
        Overloaded {
            [](const Event::StartFailed& failed) { return "startFailed: " + failed.message; },
            [](const Event::NotesReady&) { return QStringLiteral("notesReady"); },
            [](const Event::NotesFailed& failed) { return "notesFailed: " + failed.message; },
            [](const Event::Warning& warning) {
                return warning.warning ? "warning: " + RecordingHealth::rawValue(*warning.warning)
                                       : QStringLiteral("warning: none");
            },
            [](const Event::CallEndedCountdown& countdown) {
                return countdown.until ? QStringLiteral("countdown: until")
                                       : QStringLiteral("countdown: none");
            },
            [](const Event::GeminiLimit& limit) { return "geminiLimit: " + limit.message; },
            [](const Event::Started&) { return QStringLiteral("started"); },
            [](const Event::SuggestStop&) { return QStringLiteral("suggestStop"); },
            [](const Event::StoppedAfterCall&) { return QStringLiteral("stoppedAfterCall"); },
        },
        event.value);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class MeetingControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
    }
    void TearDown() override
    {
        controller.reset();
        settle();
        // Work a controller left waiting on the clock or the unreachable server ends once its
        // wait is over, so nothing is left suspended behind the test.
        for (int round = 0; round < 200; ++round) {
            if (!clock.advanceToNextSleeper() && round > 20)
                break;
            test::spinUntil([] { return false; }, 5);
        }
        SecretStore::install(std::make_shared<FakeSecretStore>());
    }

    MeetingController& make()
    {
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
        services.pipelineSeams.send =
            [this](QString,
                QString) -> QCoro::Task<MeetingNotesClient::Result<std::vector<Meeting::Segment>>> {
            ++sends;
            if (sendFailure)
                co_return tl::make_unexpected(MeetingNotesClient::Error(*sendFailure));
            co_return std::vector<Meeting::Segment> { { QStringLiteral("Speaker 1"),
                QStringLiteral("Hello."), 0.0 } };
        };
        services.pipelineSeams.encode
            = [](QString, qint64, qint64, QString destination,
                  bool) -> QCoro::Task<tl::expected<MeetingCapture::PieceAudio, QString>> {
            co_return MeetingCapture::PieceAudio { destination };
        };
        controller = std::make_unique<MeetingController>(store, services);
        controller->setDetector(detector.get());
        QObject::connect(controller.get(), &MeetingControlling::happened,
            [this](const Event& event) { events << describe(event); });
        settle();
        return *controller;
    }

    // Starts a recording and gives its meeting.
    QUuid record()
    {
        controller->start();
        settle();
        EXPECT_TRUE(controller->recordingID().has_value());
        return controller->recordingID().value_or(QUuid());
    }

    // Ticks as the meter timer would, with the capture's clock moved on a tenth each time.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            auto capture = captures->last();
            ++ticks;
            capture->seconds = double(ticks) / 10;
            controller->meterTick();
        }
    }

    bool fileIn(const QUuid& id, const QString& name) const
    {
        return QFile::exists(store.fileURL(id, name));
    }

    QTemporaryDir root;
    MeetingStore store { root.path() };
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<InMemoryUserDefaultsBackend> defaults = freshDefaults();
    FakeClock clock;
    std::shared_ptr<FakeMeetingCaptures> captures = std::make_shared<FakeMeetingCaptures>();
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>(clock);
    std::shared_ptr<FakeCallWatches> watches = std::make_shared<FakeCallWatches>();
    std::shared_ptr<RecordingCard> card = std::make_shared<RecordingCard>();
    std::shared_ptr<FakeMeetingCalendar> calendar = std::make_shared<FakeMeetingCalendar>();
    std::shared_ptr<RecordingImportQueue> imports = std::make_shared<RecordingImportQueue>();
    std::shared_ptr<FakeCallDetector> detector = std::make_shared<FakeCallDetector>();
    std::unique_ptr<MeetingController> controller;
    QStringList events;
    std::optional<Failure> sendFailure;
    int sends = 0;
    int ticks = 0;
};

// --- Start and stop.

TEST_F(MeetingControllerTest, AStartRecordsAMeetingAndAStopHandsItToProcessing)
{
    make();
    int announced = 0;
    const auto observer = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingController::recordingDidChange),
        [&](const QVariant&) { ++announced; });
    SettingsStore {}.setUserName(QStringLiteral("Sara"));

    const QUuid id = record();
    EXPECT_EQ(events, QStringList { "started" });
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(controller->meterRunning());
    EXPECT_TRUE(controller->hasPipeline(id));
    EXPECT_EQ(controller->lastMeetingID(), id);
    EXPECT_EQ(controller->catchUp(), MeetingController::CatchUp::idle());
    EXPECT_TRUE(controller->livePieces().empty());
    EXPECT_EQ(watches->names, QStringList { "Sara" });
    ASSERT_TRUE(watches->last);
    EXPECT_EQ(watches->last->starts, 1);
    const auto started = store.load(id);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->status, Meeting::Status::recording());
    EXPECT_EQ(started->pieceCount, 0);
    EXPECT_EQ(started->startedAt, controller->recordingSince());
    EXPECT_EQ(QFile::permissions(store.folderURL(id)) & 0x0077, QFileDevice::Permissions());

    card->show(MeetingCardShowing::Content::notesOn(), std::nullopt);
    clock.advance(95s);
    captures->last()->seconds = 95;
    events.clear();
    controller->stop();

    EXPECT_FALSE(controller->recordingID());
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(events, (QStringList { "countdown: none", "warning: none" }));
    EXPECT_FALSE(controller->meterRunning());
    EXPECT_EQ(captures->last()->stops, 1);
    EXPECT_FALSE(card->content());
    EXPECT_EQ(store.loadCuts(id), std::vector<qint64> { 95 * 16000 });
    const auto stopped = store.load(id);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, Meeting::Status::processing());
    EXPECT_EQ(stopped->pieceCount, 1);
    EXPECT_DOUBLE_EQ(stopped->duration, 95);
    EXPECT_TRUE(FeatureChecklist {}.isDone(FeatureChecklist::Item::meeting));
    NotificationCenter::defaultCenter().remove(observer);
}

TEST_F(MeetingControllerTest, AStopRecordsWhatTheCallAudioShowed)
{
    struct Case
    {
        bool capturing;
        bool heard;
        std::optional<bool> systemAudioHeard;
        bool includesSystemAudio;
    };
    const Case cases[] = {
        { true, true, true, true },
        { true, false, false, false },
        { false, false, std::nullopt, false },
    };
    make();
    for (const Case& c : cases) {
        captures->capturing = c.capturing;
        const QUuid id = record();
        captures->last()->heard = c.heard;
        captures->last()->seconds = 30;
        controller->stop();
        const auto meeting = store.load(id);
        ASSERT_TRUE(meeting);
        EXPECT_EQ(meeting->systemAudioHeard, c.systemAudioHeard) << c.capturing << c.heard;
        EXPECT_EQ(meeting->includesSystemAudio, c.includesSystemAudio) << c.capturing << c.heard;
    }
}

// The Stop and a quit mid-meeting end the recording alike: the last piece reaches the end of
// the tracks on the disk, whose last drain runs past the position read before it, and the record
// says what the call audio showed. Only the quit leaves the notes to the next launch.
TEST_F(MeetingControllerTest, AQuitEndsTheRecordingAtItsTracksAsTheStopDoes)
{
    struct Case
    {
        bool capturing;
        bool heard;
        std::optional<bool> systemAudioHeard;
        bool includesSystemAudio;
    };
    const Case cases[] = {
        { true, true, true, true },
        { true, false, false, false },
        { false, false, std::nullopt, false },
    };
    make();
    for (const bool quit : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                << "quit " << quit << " capturing " << c.capturing << " heard " << c.heard);
            captures->capturing = c.capturing;
            const QUuid id = record();
            captures->last()->heard = c.heard;
            captures->last()->seconds = 30;
            // Half a second past the position: less than a launch's recovery adds as a piece.
            const QByteArray tail(2 * (30 * 16000 + 8000), '\1');
            for (const QString& track :
                { QStringLiteral("mic.raw"), QStringLiteral("system.raw") }) {
                if (track == u"system.raw" && !c.capturing)
                    continue;
                QFile file(store.fileURL(id, track));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(tail), tail.size());
            }
            // Read before the end: the notes, once written, take the tracks away.
            const qint64 onDisk = MeetingCapture::recordedSamples(store.folderURL(id));
            sends = 0;
            if (quit)
                controller->stopOnQuit();
            else
                controller->stop();
            settle();

            EXPECT_FALSE(controller->recordingID());
            EXPECT_EQ(store.loadCuts(id), std::vector<qint64> { onDisk });
            const auto meeting = store.load(id);
            ASSERT_TRUE(meeting);
            EXPECT_EQ(meeting->pieceCount, 1);
            EXPECT_EQ(meeting->systemAudioHeard, c.systemAudioHeard);
            EXPECT_EQ(meeting->includesSystemAudio, c.includesSystemAudio);
            if (quit) {
                EXPECT_EQ(meeting->status, Meeting::Status::processing());
                EXPECT_EQ(sends, 0);
            }
        }
    }
}

TEST_F(MeetingControllerTest, AStopUnderASecondAfterTheLastCutAddsNoCut)
{
    make();
    const QUuid id = record();
    store.saveCuts({ 160000, 320000 }, id);
    captures->last()->seconds = 20.9;
    controller->stop();
    EXPECT_EQ(store.loadCuts(id), (std::vector<qint64> { 160000, 320000 }));
    EXPECT_EQ(store.load(id)->pieceCount, 2);
}

TEST_F(MeetingControllerTest, AStopWhileIdleOnlyMarksTheChecklist)
{
    make();
    controller->stop();
    EXPECT_TRUE(FeatureChecklist {}.isDone(FeatureChecklist::Item::meeting));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(QDir(root.path()).isEmpty());
}

TEST_F(MeetingControllerTest, ASecondStartWhileTheFirstWaitsForTheMicrophoneStartsNothing)
{
    make();
    microphone->waitSeconds = 1;
    controller->start();
    controller->start();
    controller->startDemo(TourScript::english());
    clock.advance(1s);
    settle();
    EXPECT_EQ(microphone->requests, 1);
    EXPECT_EQ(captures->made.size(), 1U);
    EXPECT_EQ(events, QStringList { "started" });
    EXPECT_EQ(store.loadAll().size(), 1U);
    EXPECT_FALSE(controller->demoRunning());

    // Once it records, a start keeps the last error as it was.
    controller->start();
    settle();
    EXPECT_EQ(microphone->requests, 1);
}

TEST_F(MeetingControllerTest, AStartThatFailsSaysWhyAndLeavesNoFolder)
{
    struct Case
    {
        bool granted;
        std::optional<QString> captureError;
        // No room for the record: the capture starts, "meeting.json" can't be written.
        bool fullDisk;
        QString message;
    };
    const Case cases[] = {
        { false, std::nullopt, false, "Lumavert needs microphone access to record meetings." },
        { true, QStringLiteral("no input"), false,
            "Couldn't start recording: the microphone didn't open." },
        { true, std::nullopt, true,
            "There isn't enough free space on this computer to record this meeting." },
    };
    make();
    for (const Case& c : cases) {
        events.clear();
        microphone->granted = c.granted;
        captures->startError = c.captureError;
        std::optional<FullDisk> full;
        if (c.fullDisk) {
            ASSERT_TRUE(full.emplace().isFull());
        }
        controller->start();
        settle();
        full.reset();
        EXPECT_FALSE(controller->recordingID());
        EXPECT_EQ(controller->lastError(), c.message);
        EXPECT_EQ(events, QStringList { "startFailed: " + c.message });
        EXPECT_FALSE(controller->meterRunning());
        EXPECT_TRUE(QDir(root.path()).isEmpty()) << c.message.toStdString();
        EXPECT_FALSE(controller->starting());
    }
}

TEST_F(MeetingControllerTest, AStopWithoutItsRecordFileWritesTheWholeRecord)
{
    make();
    const QUuid id = record();
    ASSERT_TRUE(QFile::remove(store.fileURL(id, QStringLiteral("meeting.json"))));
    captures->last()->seconds = 40;
    clock.advance(40s);
    controller->stop();
    const auto meeting = store.load(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, Meeting::Status::processing());
    EXPECT_EQ(meeting->pieceCount, 1);
    EXPECT_DOUBLE_EQ(meeting->duration, 40);
}

TEST_F(MeetingControllerTest, QuitLeavesTheMeetingProcessingForTheNextLaunch)
{
    make();
    controller->stopOnQuit();
    EXPECT_TRUE(QDir(root.path()).isEmpty());

    const QUuid id = record();
    captures->last()->seconds = 61;
    captures->last()->heard = false;
    clock.advance(61s);
    controller->callEnded();
    events.clear();
    controller->stopOnQuit();
    settle();
    EXPECT_FALSE(controller->recordingID());
    EXPECT_EQ(events, (QStringList { "countdown: none", "warning: none" }));
    EXPECT_FALSE(controller->countdownRunning());
    const auto meeting = store.load(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, Meeting::Status::processing());
    EXPECT_EQ(meeting->pieceCount, 1);
    EXPECT_DOUBLE_EQ(meeting->duration, 61);
    EXPECT_FALSE(FeatureChecklist {}.isDone(FeatureChecklist::Item::meeting));
    EXPECT_EQ(sends, 0) << "the notes were begun at the quit";

    // Nothing is left to end the meeting after the quit.
    events.clear();
    clock.advance(10s);
    EXPECT_TRUE(events.isEmpty());

    controller->startDemo(TourScript::english());
    ASSERT_TRUE(controller->demoRunning());
    const auto demo = *controller->recordingID();
    controller->stopOnQuit();
    EXPECT_EQ(store.load(demo)->status, Meeting::Status::recording());
}

TEST_F(MeetingControllerTest, TheCalendarEventNamesTheMeetingAndItsPeople)
{
    make();
    CalendarMatch::Event event;
    event.id = QStringLiteral("e1");
    event.title = QStringLiteral("Launch review");
    event.start = clock.now().addSecs(-120);
    event.end = clock.now().addSecs(1800);
    event.attendees = {
        { QStringLiteral("Ali  Rezaei"), QStringLiteral("ali@example.com") },
        { QStringLiteral("sara@example.com"), QStringLiteral("sara@example.com") },
        { std::nullopt, QStringLiteral("third@example.com") },
        { QStringLiteral("   "), std::nullopt },
    };
    calendar->list = { event };
    const QUuid id = record();
    const auto meeting = store.load(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->calendarTitle, "Launch review");
    EXPECT_EQ(meeting->attendees, QStringList { "Ali" });
    EXPECT_EQ(meeting->attendeeEmails,
        (QStringList { "ali@example.com", "sara@example.com", "third@example.com" }));
    EXPECT_EQ(controller->calendarEventEnd(), event.end);
    controller->stop();

    calendar->list.front().title.clear();
    const QUuid untitled = record();
    EXPECT_FALSE(store.load(untitled)->calendarTitle);
    EXPECT_EQ(controller->calendarEventEnd(), event.end);
}

TEST_F(MeetingControllerTest, WithoutCallAudioTheRecordAndTheHealthSaySo)
{
    captures->capturing = false;
    make();
    const QUuid id = record();
    EXPECT_FALSE(store.load(id)->includesSystemAudio);
    EXPECT_FALSE(controller->capturingSystemAudio());
    EXPECT_FALSE(controller->health().capturingSystem);
}

TEST_F(MeetingControllerTest, LiveTranscriptOffIsSaidFromTheFirstMoment)
{
    SettingsStore {}.setMeetingLiveTranscript(false);
    make();
    record();
    EXPECT_EQ(controller->livePaused(),
        "Live transcript is off — the transcript is written after the meeting.");
}

TEST_F(MeetingControllerTest, LivePiecesFollowOnlyTheRecordingsOwnPieces)
{
    make();
    const QUuid id = record();
    store.saveCuts({ 160000 }, id);
    const QUuid other = QUuid::createUuid();
    ASSERT_TRUE(store.save(Meeting(other, clock.now(), true)));
    store.saveCuts({ 160000 }, other);

    MeetingPiece piece;
    piece.duration = 10;
    piece.segments = { { QStringLiteral("You"), QStringLiteral("Hi."), 0.0 } };
    ASSERT_TRUE(store.savePiece(piece, other));
    EXPECT_TRUE(controller->livePieces().empty());
    EXPECT_FALSE(controller->liveUpdatedAt());
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MeetingStore::meetingPieceDidChange), QStringLiteral("not an id"));

    ASSERT_TRUE(store.savePiece(piece, id));
    ASSERT_EQ(controller->livePieces().size(), 1U);
    EXPECT_EQ(controller->liveUpdatedAt(), clock.now());
    EXPECT_EQ(controller->liveTranscript().size(), 1U);
}

TEST_F(MeetingControllerTest, ThePhaseIsAnnouncedOnlyWhenItChangesAndIdleClearsTheCall)
{
    make();
    int announced = 0;
    const auto observer = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(MeetingController::recordingDidChange),
        [&](const QVariant&) { ++announced; });
    controller->endDemo();
    controller->stopDemo();
    EXPECT_EQ(announced, 0);
    controller->startDemo(TourScript::english());
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(controller->live());
    controller->endDemo();
    EXPECT_EQ(announced, 2);
    EXPECT_FALSE(controller->live());
    NotificationCenter::defaultCenter().remove(observer);
}

TEST_F(MeetingControllerTest, OnePipelinePerMeeting)
{
    make();
    const Meeting meeting(QUuid::createUuid(), clock.now(), true);
    const auto first = controller->pipeline(meeting);
    EXPECT_EQ(controller->pipeline(meeting), first);
    controller->dropPipeline(meeting.id);
    EXPECT_NE(controller->pipeline(meeting), first);
}

// --- The call-end countdown.

TEST_F(MeetingControllerTest, TheCountdownStopsOnlyACallThatLooksOver)
{
    struct Case
    {
        const char* name;
        bool callAtDeadline;
        bool capturing;
        float loudest;
        bool stops;
    };
    const Case cases[] = {
        { "quiet and no call", false, true, 0.05f, true },
        { "the detector sees the call", true, true, 0, false },
        { "call audio above 0.12", false, true, 0.13f, false },
        { "exactly 0.12", false, true, 0.12f, true },
        { "loud but no call audio captured", false, false, 0.5f, true },
    };
    make();
    for (const Case& c : cases) {
        captures->capturing = c.capturing;
        detector->active = false;
        record();
        events.clear();
        controller->callEnded();
        EXPECT_EQ(events, QStringList { "countdown: until" }) << c.name;
        captures->last()->system = c.loudest;
        tick();
        captures->last()->system = 0;
        tick();
        EXPECT_FLOAT_EQ(controller->callAudioDuringCountdown(), c.loudest) << c.name;
        detector->active = c.callAtDeadline;
        // The tick's own cancelling is left out: the detector is asked at the deadline.
        events.clear();
        clock.advance(10s);
        if (c.stops) {
            EXPECT_FALSE(controller->recordingID()) << c.name;
            EXPECT_EQ(
                events, (QStringList { "countdown: none", "warning: none", "stoppedAfterCall" }))
                << c.name;
        } else {
            EXPECT_TRUE(controller->recordingID()) << c.name;
            EXPECT_EQ(events, QStringList { "countdown: none" }) << c.name;
            EXPECT_FALSE(controller->countdownRunning());
            controller->stop();
        }
    }
}

TEST_F(MeetingControllerTest, ACountdownIsNotStartedTwiceAndCancellingAlwaysSaysSo)
{
    make();
    controller->callEnded();
    EXPECT_TRUE(events.isEmpty());
    controller->cancelEndCountdown();
    EXPECT_EQ(events, QStringList { "countdown: none" });

    record();
    controller->callEnded();
    captures->last()->system = 0.3f;
    tick();
    events.clear();
    controller->callEnded();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FLOAT_EQ(controller->callAudioDuringCountdown(), 0.3f);

    // A tick that sees the call again ends the countdown.
    detector->active = true;
    tick();
    EXPECT_FALSE(controller->countdownRunning());
    EXPECT_EQ(events, QStringList { "countdown: none" });
    clock.advance(10s);
    EXPECT_TRUE(controller->recordingID());
}

// --- The tour's demo.

TEST_F(MeetingControllerTest, ADemoRecordsNothingAndItsNotesFollowTheScript)
{
    make();
    TourScript script = TourScript::persian();
    script.lines = { { QStringLiteral("Hello"), 0, 10 }, { QStringLiteral("Bye"), 10, 45 } };
    controller->startDemo(script);
    ASSERT_TRUE(controller->demoRunning());
    const QUuid id = *controller->recordingID();
    EXPECT_TRUE(captures->made.empty());
    EXPECT_EQ(controller->live()->app, "Google Meet");
    EXPECT_EQ(store.load(id)->isDemo, true);
    EXPECT_EQ(store.load(id)->calendarTitle, script.title);

    controller->updateDemoCall(std::nullopt, {}, 0.04f);
    EXPECT_TRUE(controller->live()->speaking.isEmpty());
    controller->updateDemoCall(std::nullopt, {}, 0.05f);
    EXPECT_EQ(controller->live()->speaking, QStringList { script.speaker });
    EXPECT_FLOAT_EQ(controller->systemLevel(), 0.05f);

    clock.advance(30s);
    controller->stop();
    EXPECT_FALSE(controller->demoRunning());
    EXPECT_FALSE(controller->recordingID());
    EXPECT_FALSE(FeatureChecklist {}.isDone(FeatureChecklist::Item::meeting));
    EXPECT_DOUBLE_EQ(store.load(id)->duration, 45);
    EXPECT_EQ(store.load(id)->status, Meeting::Status::processing());

    clock.advance(2199ms);
    EXPECT_TRUE(store.load(id)->transcript.empty());
    clock.advance(1ms);
    EXPECT_EQ(store.load(id)->transcript.size(), 2U);
    clock.advance(2200ms);
    EXPECT_TRUE(controller->reviewing().contains(id));
    EXPECT_TRUE(events.isEmpty());
    clock.advance(1800ms);
    EXPECT_FALSE(controller->reviewing().contains(id));
    EXPECT_EQ(events, QStringList { "notesReady" });
    const auto meeting = store.load(id);
    EXPECT_EQ(meeting->status, Meeting::Status::ready());
    EXPECT_EQ(meeting->notesLanguage, "fa");
    EXPECT_EQ(meeting->summary, script.summary);
}

TEST_F(MeetingControllerTest, TheDemosCatchUpAndItsEnd)
{
    make();
    controller->endDemo();
    controller->startDemo(TourScript::english());
    const QUuid id = *controller->recordingID();
    clock.advance(20s);
    controller->demoCatchUp(TourScript::english());
    controller->demoCatchUp(TourScript::english());
    EXPECT_EQ(controller->catchUp(), MeetingController::CatchUp::working());
    clock.advance(1200ms);
    EXPECT_EQ(controller->catchUp(),
        MeetingController::CatchUp::answer(TourScript::english().missed, 0, 20));

    controller->demoCatchUp(TourScript::english());
    ASSERT_TRUE(store.save(Meeting(QUuid::createUuid(), clock.now(), true)));
    controller->endDemo();
    EXPECT_FALSE(controller->demoRunning());
    EXPECT_FALSE(store.load(id));
    EXPECT_EQ(controller->meetings().size(), 1U);
    EXPECT_TRUE(events.isEmpty());
    clock.advance(1200ms);
    EXPECT_EQ(controller->catchUp(), MeetingController::CatchUp::working());
}

// --- Translation, captions and recovery.

TEST_F(MeetingControllerTest, TranslationStartsOnlyWhileRecordingAndWhenTheTranslatorAgrees)
{
    make();
    controller->startTranslation(QStringLiteral("en"));
    EXPECT_FALSE(controller->translator().target());

    record();
    const int before = captures->last()->listenerChanges;
    // Without a language the model knows, the translator refuses.
    controller->startTranslation(QStringLiteral("xx-unknown"));
    EXPECT_EQ(captures->last()->listenerChanges, before);
    EXPECT_FALSE(UserDefaults::standard()->boolean(
        QString::fromLatin1(MeetingController::translateBannerKey)));

    controller->startTranslation(QStringLiteral("en"));
    EXPECT_TRUE(captures->last()->listener);
    EXPECT_EQ(UserDefaults::standard()->boolean(
                  QString::fromLatin1(MeetingController::translateBannerKey)),
        true);
    EXPECT_EQ(UserDefaults::standard()->stringArray(QStringLiteral("writingToolsRecentLanguages")),
        QStringList { "en" });
    controller->stop();
    EXPECT_FALSE(captures->last()->listener);
    EXPECT_FALSE(controller->translator().target());
}

TEST_F(MeetingControllerTest, ATranslationStartedAgainKeepsTheRowsSavedBefore)
{
    using Heard = TranslateSession::Event;
    make();
    const QUuid id = record();
    const auto translate = [&](const char* heard, const char* translated) {
        controller->startTranslation(QStringLiteral("en"));
        tick(30);
        controller->translator().handle(
            Heard::heard(QString::fromUtf8(heard), QStringLiteral("fr")));
        controller->translator().handle(Heard::translated(QString::fromUtf8(translated)));
        controller->finishTranslation();
    };
    const auto saved = [&] {
        QStringList rows;
        if (const auto transcript = TranslatedTranscript::load(id, store))
            for (const auto& row : transcript->rows)
                rows << QString::number(row.id) + " " + row.original + " / " + row.translated;
        return rows.join(u'\n').toStdString();
    };

    translate("Bonjour à tous.", "Hello everyone.");
    EXPECT_EQ(saved(), "0 Bonjour à tous. / Hello everyone.");
    translate("On commence.", "Let us begin.");
    translate("Merci.", "Thanks.");
    const std::string all = "0 Bonjour à tous. / Hello everyone.\n"
                            "1 On commence. / Let us begin.\n"
                            "2 Merci. / Thanks.";
    EXPECT_EQ(saved(), all);

    // A translation that heard nothing, and the stop after it, leave the file as it was.
    controller->startTranslation(QStringLiteral("en"));
    controller->finishTranslation();
    controller->stop();
    settle();
    EXPECT_EQ(saved(), all);
}

TEST_F(MeetingControllerTest, TheCaptionsOfferFollowsTheSettingOncePerRecording)
{
    struct Case
    {
        const char* name;
        MeetingCaptionsMode mode;
        qint64 asked;
        bool lineShown;
        bool unavailable;
        bool checks;
        bool offered;
        bool switchedOn;
    };
    const Case cases[] = {
        { "ask", MeetingCaptionsMode::ask, 0, false, false, true, true, false },
        { "ask twice already", MeetingCaptionsMode::ask, 2, false, false, false, false, false },
        { "never", MeetingCaptionsMode::never, 0, false, false, false, false, false },
        { "always", MeetingCaptionsMode::always, 5, false, false, true, false, true },
        { "captions shown", MeetingCaptionsMode::always, 0, true, false, false, false, false },
        { "unavailable", MeetingCaptionsMode::ask, 0, false, true, true, false, false },
    };
    make();
    for (const Case& c : cases) {
        SettingsStore {}.setMeetingCaptions(c.mode);
        UserDefaults::standard()->set(
            QString::fromLatin1(MeetingController::captionsAskedKey), c.asked);
        card->shown.clear();
        record();
        auto watch = watches->last;
        std::optional<CaptionMerger::Line> line;
        if (c.lineShown)
            line = CaptionMerger::Line { QStringLiteral("Ali"), QStringLiteral("Hi"), 1, 1, {} };
        for (int i = 0; i < 3; ++i)
            watch->owner->live(MeetingLiveCall { QStringLiteral("Zoom"), {}, line, {} });
        settle();
        EXPECT_TRUE(controller->captionsConsidered()) << c.name;
        clock.advance(14999ms);
        EXPECT_EQ(watch->checks, 0) << c.name;
        clock.advance(1ms);
        EXPECT_EQ(watch->checks, c.checks ? 1 : 0) << c.name;
        if (c.checks)
            emit watch->captionsUnavailableChecked(c.unavailable);
        EXPECT_EQ(watch->switchOns, c.switchedOn ? 1 : 0) << c.name;
        const bool offered
            = !card->shown.empty() && card->shown.back().content.kind == Kind::captions;
        EXPECT_EQ(offered, c.offered) << c.name;
        if (offered) {
            EXPECT_EQ(card->shown.back().content.text, "Zoom");
            EXPECT_EQ(UserDefaults::standard()->integer(
                          QString::fromLatin1(MeetingController::captionsAskedKey)),
                c.asked + 1);
        }
        if (c.switchedOn) {
            emit watch->captionsTurnedOn(MeetingController::CaptionsResult::on);
            EXPECT_TRUE(card->shown.empty()) << c.name;
        }
        controller->stop();
    }
}

TEST_F(MeetingControllerTest, CaptionsTipsNameTheApplication)
{
    make();
    using Result = MeetingController::CaptionsResult;
    controller->showCaptionsResult(Result::on, false, QStringLiteral("Zoom"));
    EXPECT_TRUE(card->shown.empty());
    controller->showCaptionsResult(Result::on, true, QStringLiteral("Zoom"));
    controller->showCaptionsResult(Result::unavailable, false, QStringLiteral("Zoom"));
    controller->showCaptionsResult(Result::failed, false, QStringLiteral("Zoom"));
    ASSERT_EQ(card->shown.size(), 3U);
    EXPECT_EQ(card->shown[0].content.text, "Captions on in Zoom. Only you see them.");
    EXPECT_EQ(card->shown[0].seconds, 5);
    EXPECT_EQ(
        card->shown[1].content.text, "Zoom's captions aren't available now. Notes use the audio.");
    EXPECT_EQ(card->shown[1].seconds, 8);
    EXPECT_EQ(card->shown[2].content.text, "Press CC in Zoom to use its captions.");
    EXPECT_EQ(card->shown[2].content.kind, Kind::tip);
}

TEST_F(MeetingControllerTest, RecoveryAtLaunchResumesOrFailsWhatWasLeft)
{
    struct Case
    {
        const char* name;
        Meeting::Status status;
        std::optional<qint64> pieceCount;
        bool raw;
        std::vector<qint64> cuts;
        std::optional<QString> kind;
        bool demo;
        bool key;
        // None: the meeting is gone.
        std::optional<Meeting::Status> after;
        std::vector<qint64> cutsAfter;
        bool enqueued;
    };
    const QString interrupted
        = "Lumavert closed before the notes were ready. The recording is saved.";
    const QString importGone = "Lumavert closed before this file was transcribed. Try again.";
    const Case cases[] = {
        // Resumed and processed at once: the model, unreachable, fails its notes.
        { "crashed while recording", Meeting::Status::recording(), 0, true, {}, {}, false, true,
            Meeting::Status::failed(
                QStringLiteral("Add your Gemini API key in Settings to get notes.")),
            { 32000 }, false },
        { "quit while processing", Meeting::Status::processing(), 1, false, { 16000 }, {}, false,
            true, Meeting::Status::processing(), { 16000 }, false },
        { "no key", Meeting::Status::recording(), 0, true, {}, {}, false, false,
            Meeting::Status::failed(interrupted), { 32000 }, false },
        { "no piece count", Meeting::Status::recording(), std::nullopt, true, {}, {}, false, true,
            Meeting::Status::failed(interrupted), {}, false },
        { "nothing recorded", Meeting::Status::recording(), 0, false, {}, {}, false, true,
            Meeting::Status::failed(interrupted), {}, false },
        { "ready is left alone", Meeting::Status::ready(), 0, true, {}, {}, false, true,
            Meeting::Status::ready(), {}, false },
        { "an import", Meeting::Status::processing(), std::nullopt, false, {},
            QStringLiteral("recording"), false, true, Meeting::Status::processing(), {}, true },
        { "an import without a key", Meeting::Status::processing(), std::nullopt, false, {},
            QStringLiteral("voiceMessage"), false, false, Meeting::Status::failed(importGone), {},
            false },
        { "a demo", Meeting::Status::ready(), std::nullopt, false, {}, {}, true, true, std::nullopt,
            {}, false },
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        store = MeetingStore(folder.path());
        imports->enqueued.clear();
        if (!c.key)
            ASSERT_TRUE(KeychainStore::deleteKey(false));
        else
            ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
        Meeting meeting(QUuid::createUuid(), clock.now(), true);
        meeting.status = c.status;
        meeting.pieceCount = c.pieceCount;
        meeting.kindRaw = c.kind;
        if (c.demo)
            meeting.isDemo = true;
        ASSERT_TRUE(store.save(meeting));
        if (c.raw) {
            QFile mic(store.fileURL(meeting.id, QStringLiteral("mic.raw")));
            ASSERT_TRUE(mic.open(QIODevice::WriteOnly));
            mic.write(QByteArray(64000, '\1'));
        }
        if (!c.cuts.empty())
            store.saveCuts(c.cuts, meeting.id);

        make();
        const auto after = store.load(meeting.id);
        ASSERT_EQ(after.has_value(), c.after.has_value()) << c.name;
        if (after) {
            EXPECT_EQ(after->status, *c.after) << c.name;
            EXPECT_EQ(store.loadCuts(meeting.id), c.cutsAfter) << c.name;
            if (!c.cutsAfter.empty()) {
                EXPECT_EQ(after->pieceCount, qint64(c.cutsAfter.size())) << c.name;
            }
        }
        EXPECT_EQ(!imports->enqueued.empty(), c.enqueued) << c.name;
        controller.reset();
    }
}

TEST_F(MeetingControllerTest, RecoveryLeavesTheRecordingInProgressAlone)
{
    make();
    const QUuid id = record();
    controller->recoverAtLaunch();
    const auto meeting = store.load(id);
    EXPECT_EQ(meeting->status, Meeting::Status::recording());
    EXPECT_EQ(meeting->pieceCount, 0);
    EXPECT_TRUE(store.loadCuts(id).empty());
}

// --- Metering and cutting.

TEST_F(MeetingControllerTest, PiecesAreCutAtQuietMomentsOrAfterSevenMinutes)
{
    struct Case
    {
        const char* name;
        double loudFor;
        int quietTicks;
        // The tick (from the start) at which the piece is cut; none: not cut.
        std::optional<int> cutAt;
    };
    const Case cases[] = {
        { "200 s and 0.7 s of quiet", 200, 7, 2007 },
        { "200 s and 0.6 s of quiet", 200, 6, std::nullopt },
        { "340 s and three quiet ticks", 340, 3, 3403 },
        { "338 s and three quiet ticks", 338, 3, std::nullopt },
        { "338 s and seven quiet ticks", 338, 7, 3387 },
        { "149 s and seven quiet ticks", 149, 7, std::nullopt },
    };
    for (const Case& c : cases) {
        ticks = 0;
        make();
        const QUuid id = record();
        auto capture = captures->last();
        std::optional<int> cutAt;
        const int loudTicks = int(std::lround(c.loudFor * 10));
        for (int i = 0; i < loudTicks + c.quietTicks && !cutAt; ++i) {
            capture->mic = i < loudTicks ? (i % 2 ? 0.5f : 0.3f) : 0.0f;
            tick();
            if (!store.loadCuts(id).empty())
                cutAt = ticks;
        }
        EXPECT_EQ(cutAt, c.cutAt) << c.name;
        controller->stop();
        controller.reset();
    }
}

TEST_F(MeetingControllerTest, WithoutAQuietTickPiecesAreCutEverySevenMinutes)
{
    make();
    const QUuid id = record();
    auto capture = captures->last();
    std::vector<int> cutTicks;
    for (int i = 0; i < 8400; ++i) {
        // Rising faster than the floor follows it: never within 0.03 of it.
        capture->mic = 0.05f + 0.0002f * float(i);
        tick();
        if (store.loadCuts(id).size() > cutTicks.size())
            cutTicks.push_back(ticks);
    }
    EXPECT_EQ(cutTicks, (std::vector<int> { 4200, 8400 }));
}

TEST_F(MeetingControllerTest, ASteadyLoudLevelBecomesQuietOnceTheFloorReachesIt)
{
    make();
    const QUuid id = record();
    auto capture = captures->last();
    capture->mic = 0.5f;
    std::optional<int> cutAt;
    for (int i = 0; i < 4200 && !cutAt; ++i) {
        tick();
        if (!store.loadCuts(id).empty())
            cutAt = ticks;
    }
    // The floor rises a thousandth of the difference a tick, from 0.02: within 0.03 of 0.5
    // after about 2,770 ticks, and seven quiet ticks later the piece ends.
    ASSERT_TRUE(cutAt);
    EXPECT_GT(*cutAt, 2700);
    EXPECT_LT(*cutAt, 2800);
    EXPECT_GT(controller->noiseFloor(), 0.47f);
}

TEST_F(MeetingControllerTest, TheNoiseFloorFallsAtOnceAndRisesSlowly)
{
    make();
    record();
    auto capture = captures->last();
    capture->mic = 0.005f;
    tick();
    EXPECT_FLOAT_EQ(controller->noiseFloor(), 0.005f);
    // With the floor at 0.005 the threshold is 0.04, not 0.035.
    capture->mic = 0.038f;
    tick();
    EXPECT_NEAR(controller->quietFor(), 0.2, 1e-9);
    EXPECT_FLOAT_EQ(controller->noiseFloor(), 0.999f * 0.005f + 0.001f * 0.038f);
    capture->mic = 0.041f;
    tick();
    EXPECT_EQ(controller->quietFor(), 0);
}

TEST_F(MeetingControllerTest, ACutUnderASecondAfterTheLastIsRefused)
{
    make();
    const QUuid id = record();
    EXPECT_FALSE(controller->cutPiece(id, 15999));
    EXPECT_TRUE(store.loadCuts(id).empty());
    EXPECT_EQ(controller->cutPiece(id, 4800000), 0);
    EXPECT_DOUBLE_EQ(controller->pieceStartedAt(), 300);
    EXPECT_FALSE(controller->cutPiece(id, 4815999));
    EXPECT_DOUBLE_EQ(controller->pieceStartedAt(), 300);
    EXPECT_EQ(store.loadCuts(id), std::vector<qint64> { 4800000 });
    EXPECT_EQ(controller->cutPiece(id, 4816000), 1);
}

TEST_F(MeetingControllerTest, ALivePieceIsTranscribedAfterItsCutAndItsFailureMayPause)
{
    struct Case
    {
        const char* name;
        std::optional<Failure> failure;
        bool stoppedFirst;
        std::optional<QString> paused;
    };
    const Case cases[] = {
        { "done", std::nullopt, false, std::nullopt },
        { "quota", Failure::of(Failure::Case::quota), false,
            QStringLiteral(
                "Paused — your Gemini key reached today's limit. The recording is saved.") },
        { "no key", Failure::of(Failure::Case::noKey), false,
            QStringLiteral("Add your Gemini API key in Settings to get notes.") },
        { "spending cap", Failure::of(Failure::Case::spendCap), false,
            QStringLiteral("Paused — your Gemini project reached its monthly spending cap "
                           "(console.cloud.google.com/billing). The recording is saved.") },
        { "offline", Failure::of(Failure::Case::offline), false, std::nullopt },
        { "quota after the stop", Failure::of(Failure::Case::quota), true, std::nullopt },
    };
    for (const Case& c : cases) {
        make();
        sendFailure = c.failure;
        sends = 0;
        const QUuid id = record();
        captures->last()->seconds = 200;
        controller->cutPiece(id, 200 * 16000);
        if (c.stoppedFirst)
            controller->stop();
        clock.advance(1199ms);
        settle();
        // A stop sends the piece at once, to finish the meeting.
        if (!c.stoppedFirst) {
            EXPECT_EQ(sends, 0) << c.name;
        }
        clock.advance(1ms);
        spinUntil([&] { return sends > 0; }, 2000);
        for (int i = 0; i < 50; ++i)
            settle();
        EXPECT_GE(sends, 1) << c.name;
        EXPECT_EQ(controller->livePaused(), c.paused) << c.name;
        if (!c.failure) {
            EXPECT_EQ(controller->livePieces().size(), 1U) << c.name;
        }
        controller.reset();
    }
}

TEST_F(MeetingControllerTest, WithTheLiveTranscriptOffPiecesAreCutButNotSent)
{
    SettingsStore {}.setMeetingLiveTranscript(false);
    make();
    const QUuid id = record();
    EXPECT_EQ(controller->cutPiece(id, 200 * 16000), 0);
    clock.advance(5s);
    settle();
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(store.loadCuts(id).size(), 1U);
}

TEST_F(MeetingControllerTest, AWarningThatClearsIsToldOnce)
{
    make();
    record();
    auto capture = captures->last();
    capture->mic = 0.3f;
    capture->micIsZero = true;
    events.clear();
    tick(199);
    EXPECT_TRUE(events.isEmpty());
    tick(2);
    EXPECT_EQ(events, QStringList { "warning: micDead" });
    events.clear();
    capture->micIsZero = false;
    tick(3);
    EXPECT_EQ(events, QStringList { "warning: none" });
}

TEST_F(MeetingControllerTest, TracksThatCannotBeWrittenAreWarnedOfEachTimeTheDiskFills)
{
    make();
    record();
    auto capture = captures->last();
    capture->mic = 0.3f;
    events.clear();
    tick(3);
    EXPECT_TRUE(events.isEmpty());
    for (int fill = 0; fill < 2; ++fill) {
        capture->failing = true;
        tick(3);
        EXPECT_EQ(events, QStringList { "warning: diskFull" }) << "fill " << fill;
        events.clear();
        capture->failing = false;
        tick(3);
        EXPECT_EQ(events, QStringList { "warning: none" }) << "fill " << fill;
        events.clear();
    }
}

TEST_F(MeetingControllerTest, StopIsSuggestedOnceAfterTheCalendarEventIsWellOver)
{
    CalendarMatch::Event event;
    event.id = QStringLiteral("e1");
    event.title = QStringLiteral("Standup");
    event.start = clock.now().addSecs(-60);
    event.end = clock.now().addSecs(60);
    event.attendees = { { QStringLiteral("Ali"), QStringLiteral("ali@example.com") } };
    calendar->list = { event };
    make();
    record();
    captures->last()->mic = 0.3f;
    clock.advance(60s + 119s);
    events.clear();
    tick();
    EXPECT_TRUE(events.isEmpty());
    clock.advance(2s);
    detector->active = true;
    tick();
    EXPECT_TRUE(events.isEmpty());
    detector->active = false;
    tick();
    EXPECT_EQ(events, QStringList { "suggestStop" });
    tick(5);
    EXPECT_EQ(events, QStringList { "suggestStop" });
}

TEST_F(MeetingControllerTest, TheMeterTellsTheLevelsAndRevivesAStaleMicrophone)
{
    make();
    record();
    auto capture = captures->last();
    capture->mic = 0.2f;
    capture->system = 0.3f;
    capture->stale = true;
    tick();
    EXPECT_FLOAT_EQ(controller->micLevel(), 0.2f);
    EXPECT_FLOAT_EQ(controller->systemLevel(), 0.3f);
    EXPECT_EQ(capture->revivals, 1);
    controller->stop();
    EXPECT_EQ(controller->micLevel(), 0);
    EXPECT_EQ(controller->systemLevel(), 0);
    events.clear();
    controller->meterTick();
    EXPECT_TRUE(events.isEmpty());
}

// The tour's windows, none of them shown.
class NoTourStage final : public TourStage
{
public:
    void showStage() override { }
    void hideStage() override { }
    void showCall() override { }
    void hideCall() override { }
    std::optional<QRectF> callFrame() const override { return std::nullopt; }
    void placeRing(const std::optional<QRectF>&) override { }
    std::optional<QRectF> anchorRect(TourAnchor) const override { return std::nullopt; }
    std::optional<QRectF> anchorWindow(TourAnchor) const override { return std::nullopt; }
    void showDemoCard(const QString&) override { }
    void hideDemoCard() override { }
    void showNotepad() override { }
    void hideNotepad() override { }
};

TEST_F(MeetingControllerTest, TheTourLeavesNoDemoMeetingAtStartUpOrAtQuit)
{
    make();
    Meeting leftover(QUuid::createUuid(), clock.now().addDays(-1), true);
    leftover.isDemo = true;
    leftover.status = Meeting::Status::ready();
    ASSERT_TRUE(store.save(leftover));
    Meeting real(QUuid::createUuid(), clock.now().addDays(-2), true);
    real.status = Meeting::Status::ready();
    ASSERT_TRUE(store.save(real));
    const auto demoMeetings = [this] {
        int count = 0;
        for (const Meeting& meeting : store.loadAll())
            count += meeting.isDemo.value_or(false) ? 1 : 0;
        return count;
    };

    auto tour = std::make_unique<GuidedMeetingTour>(GuidedMeetingTour::Services { &clock,
        UserDefaults::standard(), std::make_shared<NoTourStage>(), nullptr,
        std::make_shared<ControllerTourRecorder>(*controller) });
    EXPECT_EQ(demoMeetings(), 0) << "a demo left by an earlier run goes at start-up";
    EXPECT_TRUE(store.load(real.id).has_value());

    tour->start(TourScript::Language::english);
    for (int i = 0; i < 400 && tour->step() != GuidedMeetingTour::Step::notes; ++i)
        clock.advance(std::chrono::milliseconds(50));
    ASSERT_EQ(tour->step(), GuidedMeetingTour::Step::notes);
    EXPECT_TRUE(controller->demo().has_value());
    EXPECT_EQ(demoMeetings(), 1);

    // Quitting mid-tour.
    tour.reset();
    EXPECT_FALSE(controller->recording());
    EXPECT_EQ(demoMeetings(), 0);
    EXPECT_TRUE(store.load(real.id).has_value());
}

TEST_F(MeetingControllerTest, TheNotepadsSourceFollowsTheRecordingAndItsTranslation)
{
    make();
    ControllerNotepadSource source(*controller);
    QSignalSpy changes(&source, &MeetingNotepadSource::changed);
    EXPECT_FALSE(source.recording());
    EXPECT_FALSE(source.shownMeetingID());

    const QUuid id = record();
    EXPECT_TRUE(source.recording());
    EXPECT_EQ(source.shownMeetingID(), id);
    EXPECT_TRUE(source.recordingSince().has_value());
    EXPECT_FALSE(source.inDemo());
    EXPECT_GT(changes.count(), 0);

    const int before = changes.count();
    source.startTranslation(QStringLiteral("de-DE"));
    EXPECT_GT(changes.count(), before);
    EXPECT_EQ(source.translationTarget(), QStringLiteral("de-DE"));
    EXPECT_TRUE(source.translation().has_value());
    EXPECT_EQ(source.translationStatus(), TranslateStatus::waiting());
    // The language just used is offered, beside the user's own ones and English; nothing the
    // user never chose is.
    const QStringList suggested = source.suggestedLanguages();
    EXPECT_TRUE(suggested.contains(QStringLiteral("de-DE")));
    EXPECT_TRUE(suggested.contains(QStringLiteral("en-US")));
    EXPECT_FALSE(suggested.contains(QStringLiteral("fa-IR")));
    source.finishTranslation();
    EXPECT_FALSE(source.translation().has_value());

    controller->stop();
    settle();
    EXPECT_FALSE(source.recording());
    // The last recording stays the one shown, with what was saved beside it.
    EXPECT_EQ(source.shownMeetingID(), id);
    ASSERT_TRUE(source.shownMeeting().has_value());
    EXPECT_EQ(source.shownMeeting()->id, id);
    EXPECT_FALSE(source.savedTranslation(id).has_value());
    TranslatedTranscript saved(QStringLiteral("de"));
    saved.rows
        = { { 1, QStringLiteral("Ana"), 1, QStringLiteral("Hola"), QStringLiteral("Hallo"), {} } };
    TranslatedTranscript::save(saved, id, controller->store());
    ASSERT_TRUE(source.savedTranslation(id).has_value());
    EXPECT_EQ(source.savedTranslation(id)->rows, saved.rows);

    EXPECT_TRUE(source.hasKey());
    KeychainStore::deleteKey(false);
    EXPECT_FALSE(source.hasKey());
}

} // namespace
