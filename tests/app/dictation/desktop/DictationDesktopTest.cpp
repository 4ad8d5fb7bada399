#include "app/dictation/DictationController.h"

#include "app/shell/AppDelegate.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/UserDefaults.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/platform/linux/DesktopField.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macro hides SessionMeta::Status.
#undef Status

#include <gtest/gtest.h>

#include <iostream>

namespace lumavert {
namespace {

const QByteArray kInteractions = QByteArrayLiteral("/v1beta/interactions");
const QString kSpoken = QStringLiteral("Hello from the desktop.");

// The right Control key, pressed the way another program's XTest client presses it.
class RightControl
{
public:
    RightControl()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~RightControl()
    {
        if (!m_display)
            return;
        set(false);
        XCloseDisplay(m_display);
    }
    void set(bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Control_R), down, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

bool run(const QString& program, const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    // Serves the event loop meanwhile: the capture and the key tap report on it.
    const bool finished
        = test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const char* const kAttempt = "LUMAVERT_DESKTOP_ATTEMPT";

// The running controller on the real backends: the talk key held with XTest, speech played into
// the session's virtual microphone, the upload answered by a fake Gemini server on loopback, and
// the text read back from a GTK entry over AT-SPI.
void dictateIntoGtkEntry()
{

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(run(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, kSpoken }));
    ASSERT_TRUE(run(QStringLiteral("pactl"),
        { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") }));
    // An idle null sink delivers capture in long bursts; a playing stream keeps it flowing.
    QProcess keepAlive;
    keepAlive.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
    ASSERT_TRUE(keepAlive.waitForStarted());

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    AppDelegate::installRealBackends();
    const auto defaults = UserDefaults::standard();
    test::FakeGeminiServer server;
    for (int i = 0; i < 3; ++i)
        server.enqueue(kInteractions,
            test::FakeGeminiServer::Answer::json(200, test::interactionAnswer(kSpoken)));
    defaults->set(QStringLiteral("endpointOverride"), server.endpoint().toString());
    defaults->set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    defaults->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    // The recording goes up as a file, so the upload below can be checked.
    defaults->set(QStringLiteral("liveTranscription"), false);
    defaults->set(QStringLiteral("hasCompletedOnboarding"), true);

    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_TRUE(field.focus());

    DictationController::Options options;
    options.apiKey = [] { return std::optional<QString>(test::kTestKey); };
    options.historyPath = dir.filePath(QStringLiteral("history.sqlite"));
    DictationController controller(std::move(options));
    controller.start(false);
    ASSERT_TRUE(test::spinUntil([&] { return controller.engineActive(); }, 5000));
    std::optional<QString> folder;
    QObject::connect(&controller.coordinator(), &DictationCoordinator::sessionUpdated,
        [&](const SessionMeta&, const QString& path) { folder = path; });

    RightControl key;
    test::spinUntil([] { return false; }, 300);
    key.set(true);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return controller.coordinator().state().kind() == DictationState::Kind::recording
                && controller.coordinator().audioFlowing();
        },
        8000))
        << controller.coordinator().stateDescription().toStdString();
    ASSERT_TRUE(run(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech }));
    test::spinUntil([] { return false; }, 400);
    key.set(false);

    ASSERT_TRUE(
        test::spinUntil([&] { return controller.coordinator().state().isTerminal(); }, 20000))
        << controller.coordinator().stateDescription().toStdString();
    EXPECT_EQ(controller.coordinator().state(), DictationState::done(DictationOutcome::inserted))
        << controller.coordinator().stateDescription().toStdString();
    EXPECT_EQ(field.askServingEvents(QStringLiteral("text")), kSpoken);

    // The upload carried the recording, and the session is on disk and in the history.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_GT(server.requests().first().body.size(), 1000);
    ASSERT_TRUE(folder);
    const auto meta = SessionMeta::read(*folder);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
    const auto rows = controller.historyStore()->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);

    keepAlive.kill();
    keepAlive.waitForFinished();
}

// The dictation runs in a child process: once in a while libpulse aborts the whole process inside
// a capture, and the road is tried once more before the test fails.
TEST(DictationDesktopTest, heldTalkKeyAndSpeechLandInAGtkEntry)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
    for (const char* tool : { "espeak-ng", "paplay", "pactl", "pacat" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    if (qEnvironmentVariableIsSet(kAttempt)) {
        dictateIntoGtkEntry();
        return;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter
        = QStringLiteral("--gtest_filter=%1.%2")
              .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kAttempt), QString::number(attempt));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { filter });
        ASSERT_TRUE(child.waitForStarted());
        const bool ended
            = test::spinUntil([&] { return child.state() == QProcess::NotRunning; }, 120000);
        const QByteArray output = child.readAll();
        ASSERT_TRUE(ended) << output.toStdString();
        if (child.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
            return;
        }
        std::cerr << "attempt " << attempt << " crashed:\n" << output.toStdString() << std::endl;
    }
    FAIL() << "the dictation crashed twice";
}

} // namespace
} // namespace lumavert
