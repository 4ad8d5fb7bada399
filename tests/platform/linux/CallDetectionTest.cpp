#include "core/input/CallApps.h"
#include "core/meetings/CallSignal.h"
#include "core/meetings/MicActivity.h"
#include "platform/linux/PulseProcessAudio.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// What the meeting detector does in one poll: the first recording program that is a call
// application, named by its meeting page when it is a browser.
std::optional<CallSignal::Heard> heard(ProcessAudio& audio, Workspace& workspace, qint32 ownPid)
{
    for (const auto& process : MicActivity::processesUsingInput(audio, ownPid)) {
        const auto match = CallApps::match(process.bundleID);
        if (!match)
            continue;
        if (match->kind == CallApps::Match::Kind::native)
            return CallSignal::Heard { match->bundleID, match->name };
        const auto title = workspace.windowTitle(match->bundleID);
        const auto service = title ? CallApps::meetingName(*title) : std::nullopt;
        return CallSignal::Heard { match->bundleID, service.value_or(match->name) };
    }
    return std::nullopt;
}

TEST(CallDetectionDesktopTest, ABrowserMeetingRecordingTheMicrophoneIsOfferedOnce)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no desktop session";
    QLockFile sessionLock(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/lumavert-pulse-tests.lock");
    ASSERT_TRUE(sessionLock.tryLock(100000));
    test::WindowManager manager;
    ASSERT_TRUE(manager.isReady());
    // The browser's desktop file, as an installed Chromium has.
    const QString applications
        = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile desktop(applications + "/chromium.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=Chromium\nExec=chromium\n");
    desktop.close();

    PulseProcessAudio audio;
    X11Workspace workspace;
    const qint32 own = qint32(QCoreApplication::applicationPid());
    test::DesktopField browser(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
        { "chromium", "Meet - abc-defg-hij" });
    ASSERT_TRUE(browser.isReady());
    const qint32 recorder = browser.ask("recorder").toInt();

    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto users = MicActivity::processesUsingInput(audio, own);
            return std::any_of(users.begin(), users.end(),
                [&](const auto& process) { return process.pid == recorder; });
        },
        10000));
    const auto users = MicActivity::processesUsingInput(audio, own);
    const auto found = std::find_if(
        users.begin(), users.end(), [&](const auto& process) { return process.pid == recorder; });
    EXPECT_EQ(found->bundleID, "chromium");
    const auto match = CallApps::match(found->bundleID);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->kind, CallApps::Match::Kind::browser);
    EXPECT_EQ(match->name, "Chromium");
    ASSERT_TRUE(
        test::spinUntil([&] { return workspace.windowTitle("chromium").has_value(); }, 10000));
    EXPECT_EQ(workspace.windowTitle("chromium"), "Meet - abc-defg-hij");

    CallSignal signal;
    std::vector<CallSignal::Event> events;
    QDateTime now = QDateTime::currentDateTimeUtc();
    for (int poll = 0; poll < 3; ++poll) {
        if (auto event = signal.update(heard(audio, workspace, own), false, {}, now))
            events.push_back(*event);
        now = now.addSecs(2);
    }
    ASSERT_EQ(events.size(), 1u);
    const auto* offer = std::get_if<CallSignal::SuggestStart>(&events.front());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->call.bundleID, "chromium");
    EXPECT_EQ(offer->call.name, "Google Meet");

    // The program's own capture never counts: seen as ours, the browser's recorder is passed.
    EXPECT_EQ(heard(audio, workspace, recorder), std::nullopt);
}

// A loopback module records from the microphone for the server itself: no program's call.
TEST(CallDetectionDesktopTest, TheServersOwnRecordingIsNoProgram)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no sound server";
    QLockFile sessionLock(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/lumavert-pulse-tests.lock");
    ASSERT_TRUE(sessionLock.tryLock(100000));
    QProcess load;
    load.start("pactl",
        { "load-module", "module-loopback", "source=lumavert_mic", "sink=lumavert_null",
            "source_dont_move=true" });
    ASSERT_TRUE(load.waitForFinished(10000));
    const QByteArray module = load.readAllStandardOutput().trimmed();
    ASSERT_FALSE(module.isEmpty());
    PulseProcessAudio audio;
    // The loopback's stream is listed by the server at once; give it a moment to run.
    QDeadlineTimer settle(1000);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto users
        = MicActivity::processesUsingInput(audio, qint32(QCoreApplication::applicationPid()));
    QProcess::execute("pactl", { "unload-module", QString::fromLatin1(module) });
    EXPECT_TRUE(users.empty()) << users.size() << " users, first "
                               << users.front().bundleID.toStdString();
}

// The detector rests on this news: a program starting or stopping to record is told, on the
// main thread, and a receiver let go hears nothing more.
TEST(CallDetectionDesktopTest, TheServerTellsOfProgramsStartingAndStoppingToRecord)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no sound server";
    QLockFile sessionLock(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/lumavert-pulse-tests.lock");
    ASSERT_TRUE(sessionLock.tryLock(100000));
    PulseProcessAudio audio;
    audio.processes();
    auto told = std::make_shared<std::atomic<int>>(0);
    auto elsewhere = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection watch
        = QObject::connect(&audio, &ProcessAudio::recordingChanged, [told, elsewhere] {
              ++*told;
              if (QThread::currentThread() != QCoreApplication::instance()->thread())
                  ++*elsewhere;
          });
    EXPECT_TRUE(audio.watching());
    const qint32 own = qint32(QCoreApplication::applicationPid());
    const auto recording = [&](qint64 pid) {
        const auto users = MicActivity::processesUsingInput(audio, own);
        return std::any_of(
            users.begin(), users.end(), [&](const auto& process) { return process.pid == pid; });
    };

    QProcess recorder;
    recorder.start("parecord", { "-d", "lumavert_mic", "--raw", "/dev/null" });
    ASSERT_TRUE(recorder.waitForStarted(10000));
    EXPECT_TRUE(test::spinUntil([&] { return *told > 0; }, 10000)) << "not told of the start";
    ASSERT_TRUE(test::spinUntil([&] { return recording(recorder.processId()); }, 10000));
    *told = 0;
    recorder.kill();
    recorder.waitForFinished(10000);
    EXPECT_TRUE(test::spinUntil([&] { return *told > 0; }, 10000)) << "not told of the stop";

    EXPECT_EQ(*elsewhere, 0);
    QObject::disconnect(watch);
    *told = 0;
    QProcess later;
    later.start("parecord", { "-d", "lumavert_mic", "--raw", "/dev/null" });
    ASSERT_TRUE(later.waitForStarted(10000));
    ASSERT_TRUE(test::spinUntil([&] { return recording(later.processId()); }, 10000));
    later.kill();
    later.waitForFinished(10000);
    EXPECT_EQ(*told, 0);
}

} // namespace
} // namespace lumavert
