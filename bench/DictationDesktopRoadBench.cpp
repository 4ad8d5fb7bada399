// Key-up to text in a GTK entry with the running dictation controller on the real desktop
// backends (XTest key, PulseAudio capture, AT-SPI insertion) and a fake Gemini server on
// loopback that answers at once: the local share of the road. bench_DictationRoadBench gives
// the coordinator's own share of it for comparison. Run under scripts/desktop-session;
// the first argument is the number of rounds (10).

#include "app/dictation/DictationController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "bench/BenchStats.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

using namespace lumavert;

namespace {

using lumavert::bench::loadAverages;
using lumavert::bench::percentile;

using SteadyClock = std::chrono::steady_clock;
const QString kSpoken = QStringLiteral("Hello from the desktop.");

void setRightControl(Display* display, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_R), down, CurrentTime);
    XSync(display, False);
}

bool play(const QString& file)
{
    QProcess process;
    process.start(
        QStringLiteral("paplay"), { QStringLiteral("-d"), QStringLiteral("lumavert_null"), file });
    if (!process.waitForStarted())
        return false;
    test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    return process.exitCode() == 0;
}

// The application's log lines, stamped as they are written, for the stages after key-up.
struct Stamped
{
    SteadyClock::time_point at;
    QString line;
};
std::mutex stampedMutex;
std::vector<Stamped> stamped;

void stampLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const auto at = SteadyClock::now();
    std::lock_guard lock(stampedMutex);
    stamped.push_back({ at, message });
}

// Each stage ends at the first line, after the previous stage's end, that holds its mark.
struct KeyUpStage
{
    const char* name;
    QString mark;
    std::vector<double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QGuiApplication app(argc, argv);
    // Kept, not printed: the stage marks.
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.*=true"));
    qInstallMessageHandler(stampLine);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    const QString speech = home.filePath(QStringLiteral("speech.wav"));
    if (QProcess::execute(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, kSpoken })
            != 0
        || QProcess::execute(QStringLiteral("pactl"),
               { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") })
            != 0) {
        fprintf(stderr, "needs espeak-ng and the session's lumavert_mic source\n");
        return 1;
    }
    QProcess keepAlive;
    keepAlive.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    AppServices::installBackends();
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    const auto defaults = UserDefaults::standard();
    test::FakeGeminiServer server;
    for (int i = 0; i < rounds * 2; ++i)
        server.enqueue("/v1beta/interactions",
            test::FakeGeminiServer::Answer::json(200, test::interactionAnswer(kSpoken)));
    defaults->set(QStringLiteral("endpointOverride"), server.endpoint().toString());
    defaults->set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    defaults->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    // The upload road, as measured before live streaming was wired.
    defaults->set(QStringLiteral("liveTranscription"), false);
    defaults->set(QStringLiteral("hasCompletedOnboarding"), true);

    test::DesktopField field(test::DesktopField::Kind::gtk);
    if (!field.isReady() || !field.focus()) {
        fprintf(stderr, "the GTK entry did not come up\n");
        return 1;
    }
    DictationController::Options options;
    options.apiKey = [] { return std::optional(SecretBytes::fromUtf16(test::kTestKey)); };
    options.historyPath = home.filePath(QStringLiteral("history.sqlite"));
    AppServices root;
    DictationController controller(root.dictation(std::move(options)));
    root.warmWhenReady(controller);
    root.keepHistory(controller);
    root.surroundAudio(controller);
    root.keepLandings(controller);
    root.pasteAgain(controller);
    root.tellSettingChanges(controller);
    controller.start(false);
    test::spinUntil([&] { return controller.engineActive(); }, 5000);

    Display* display = XOpenDisplay(nullptr);
    std::vector<double> keyUpToText;
    std::vector<KeyUpStage> stages {
        { "key-up seen", QStringLiteral("state → finalizing"), {} },
        { "stop capture (tail, verdict)", QStringLiteral("state → transcribing"), {} },
        { "encode (FLAC)", QStringLiteral("FLAC "), {} },
        { "upload (request sent)", QStringLiteral("request sent: "), {} },
        { "answer", QStringLiteral("answer received: "), {} },
        { "finish", QStringLiteral("state → inserting"), {} },
        { "insert call (AT-SPI)", QStringLiteral("inserted via"), {} },
    };
    std::vector<double> untilText;
    for (int round = 0; round < rounds; ++round) {
        field.ask(QStringLiteral("set  0"));
        test::spinUntil([] { return false; }, 300);
        setRightControl(display, true);
        test::spinUntil(
            [&] {
                return controller.coordinator().state().kind() == DictationState::Kind::recording
                    && controller.coordinator().audioFlowing();
            },
            8000);
        play(speech);
        test::spinUntil([] { return false; }, 300);
        size_t keyUpLine = 0;
        {
            std::lock_guard lock(stampedMutex);
            keyUpLine = stamped.size();
        }
        const auto keyUp = SteadyClock::now();
        setRightControl(display, false);
        // The entry tells the change itself, stamped on this clock: asking it again and again
        // would hold this thread, on which the dictation runs, and the entry's, which serves
        // the insertion.
        field.tell(QStringLiteral("watch ") + kSpoken);
        std::optional<QString> seen;
        const bool landed = test::spinUntil(
            [&] {
                if (!seen)
                    seen = field.answerIfAny();
                return seen.has_value();
            },
            15000);
        const std::optional<double> seenMs
            = landed ? test::DesktopField::seenAt(*seen) : std::nullopt;
        const auto end = seenMs
            ? SteadyClock::time_point(std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double, std::milli>(*seenMs)))
            : SteadyClock::now();
        if (!landed || !seenMs) {
            fprintf(stderr, "round %d: the text never arrived (%s)\n", round,
                qPrintable(controller.coordinator().stateDescription()));
            continue;
        }
        keyUpToText.push_back(std::chrono::duration<double, std::milli>(end - keyUp).count());
        test::spinUntil([&] { return controller.coordinator().state().isTerminal(); }, 5000);
        std::lock_guard lock(stampedMutex);
        auto previous = keyUp;
        size_t line = keyUpLine;
        for (KeyUpStage& stage : stages) {
            while (line < stamped.size() && !stamped[line].line.contains(stage.mark))
                ++line;
            if (line == stamped.size())
                break;
            stage.ms.push_back(
                std::chrono::duration<double, std::milli>(stamped[line].at - previous).count());
            previous = stamped[line].at;
        }
        untilText.push_back(
            std::max(0.0, std::chrono::duration<double, std::milli>(end - previous).count()));
    }
    XCloseDisplay(display);
    keepAlive.kill();
    keepAlive.waitForFinished();
    if (keyUpToText.empty())
        return 1;

    printf("key-up to text in a GTK entry, real desktop backends, instant fake server\n");
    printf("  rounds %zu  p50 %.1f ms  p90 %.1f ms  max %.1f ms\n", keyUpToText.size(),
        percentile(keyUpToText, 0.5), percentile(keyUpToText, 0.9),
        *std::max_element(keyUpToText.begin(), keyUpToText.end()));
    printf("  (the core's own share: bench_DictationRoadBench)\n");
    printf("key-up to text, stage by stage (the log lines that end each stage):\n");
    const auto printStage = [](const char* what, const std::vector<double>& values) {
        if (values.empty()) {
            printf("  %-28s no rounds\n", what);
            return;
        }
        printf("  %-28s load %s  rounds %zu  p50 %6.2f ms  p99 %6.2f ms\n", what,
            loadAverages().c_str(), values.size(), percentile(values, 0.5),
            percentile(values, 0.99));
    };
    printStage("key-up to text (whole)", keyUpToText);
    for (const KeyUpStage& stage : stages)
        printStage(stage.name, stage.ms);
    printStage("text changed (entry's signal)", untilText);
    return 0;
}
