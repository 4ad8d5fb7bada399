// The real lumavert executable recording a meeting taken from its status item beside a speaking
// call, with its island and notepad up, as a person leaves it running: the whole process's CPU as
// a share of one core in 10-s windows (p50, p99, whole; goal <= 3 %), its wake-ups a second, the
// threads that used the CPU and woke, and its resident memory each minute (goal: flat). Before the
// meeting the same figures over 30 s at rest are the floor. Run under scripts/desktop-session; the
// first argument is the meeting's minutes (10) at each sound-server latency. The session's null
// sink runs as long as its streams allow, which no desktop does: a call's playback holds it at a
// short latency, so the meeting is measured with a silent playback stream held at each latency of
// LUMAVERT_BENCH_SERVER_LATENCIES (milliseconds, "10,40"; 0 is the server's own, unheld).
// LUMAVERT_BENCH_PAUSE=1 prints the pid and waits 20 s before measuring, for a profiler to attach;
// LUMAVERT_TRACE_WAKEUPS=1 prints the app's account of what woke its main thread at each latency.

#include "bench/BenchStats.h"
#include "bench/ThreadTimes.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "platform/SecretStore.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeApp.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/FakeMeetingModel.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace lumavert;
using namespace lumavert::test;

namespace {

using lumavert::bench::loadAverages;
using lumavert::bench::percentile;
using lumavert::bench::ThreadTimes;
using lumavert::bench::threadTimes;
using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

struct ByThread
{
    long long switches = 0;
    long long runNs = 0;
};

struct Window
{
    double wakeUpsPerSecond = 0;
    double cpuPercent = 0;
};

Window between(const std::map<qint64, ThreadTimes>& before,
    const std::map<qint64, ThreadTimes>& after, double seconds,
    std::map<QString, ByThread>* byThread = nullptr)
{
    long long switches = 0;
    long long runNs = 0;
    for (const auto& [tid, times] : after) {
        const auto was = before.find(tid);
        const long long woke = times.switches - (was == before.end() ? 0 : was->second.switches);
        const long long ran = times.runNs - (was == before.end() ? 0 : was->second.runNs);
        switches += woke;
        runNs += ran;
        if (byThread) {
            (*byThread)[times.name].switches += woke;
            (*byThread)[times.name].runNs += ran;
        }
    }
    return { double(switches) / seconds, 100.0 * double(runNs) / (seconds * 1e9) };
}

// `seconds` of the process in 10-s windows, with `minute` called after each whole minute.
void figures(const char* what, qint64 pid, int seconds, const std::function<void(int)>& minute = {})
{
    const std::string loadBefore = loadAverages();
    std::vector<double> cpu, wakes;
    std::map<QString, ByThread> byThread;
    const auto first = threadTimes(pid);
    auto last = first;
    const auto start = SteadyClock::now();
    auto windowStart = start;
    for (int i = 0; i < std::max(1, seconds / 10); ++i) {
        spinUntil([] { return false; }, 10000);
        const auto now = threadTimes(pid);
        const double elapsed = msSince(windowStart) / 1000.0;
        windowStart = SteadyClock::now();
        const Window window = between(last, now, elapsed, &byThread);
        cpu.push_back(window.cpuPercent);
        wakes.push_back(window.wakeUpsPerSecond);
        last = now;
        if (minute && (i + 1) % 6 == 0)
            minute((i + 1) / 6);
    }
    const Window whole = between(first, last, msSince(start) / 1000.0);
    printf("%s, %d s (load %s → %s):\n", what, seconds, loadBefore.c_str(), loadAverages().c_str());
    printf("  CPU %% of a core: whole %.2f, p50 %.2f, p99 %.2f over %zu windows of 10 s\n",
        whole.cpuPercent, percentile(cpu, 0.5), percentile(cpu, 0.99), cpu.size());
    printf("  wake-ups a second: whole %.1f, p50 %.1f, p99 %.1f\n", whole.wakeUpsPerSecond,
        percentile(wakes, 0.5), percentile(wakes, 0.99));
    std::vector<std::pair<long long, QString>> ran;
    for (const auto& [name, times] : byThread)
        ran.push_back({ times.runNs, name });
    std::sort(ran.rbegin(), ran.rend());
    const double total = msSince(start) / 1000.0;
    printf("  threads by CPU (%% of a core, wake-ups a second):");
    for (size_t i = 0; i < std::min<size_t>(8, ran.size()); ++i) {
        const ByThread& times = byThread[ran[i].second];
        printf("%s %s %.2f %% %.1f/s", i ? "," : "", qPrintable(ran[i].second),
            100.0 * double(times.runNs) / (total * 1e9), double(times.switches) / total);
    }
    printf("\n");
}

std::optional<Meeting> meetingWhere(
    const AppHome& home, const std::function<bool(const Meeting&)>& matches)
{
    for (const Meeting& meeting :
        MeetingStore(home.dataRoot() + QStringLiteral("/meetings")).loadAll())
        if (matches(meeting))
            return meeting;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    QApplication qtApp(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    std::vector<int> latencies;
    for (const QString& part :
        qEnvironmentVariable("LUMAVERT_BENCH_SERVER_LATENCIES", QStringLiteral("10,40"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts))
        latencies.push_back(std::max(0, part.trimmed().toInt()));
    printf("sound server: the session's null sink, held by a silent playback stream at");
    for (const int ms : latencies)
        printf(ms ? " %d ms" : " its own latency", ms);
    printf("; %d min at each; load %s\n", minutes, loadAverages().c_str());
    fflush(stdout);

    AppHome home;
    const QString speech = home.root() + QStringLiteral("/speech.wav");
    if (!runProgram(QStringLiteral("espeak-ng"),
            { QStringLiteral("-w"), speech,
                QStringLiteral("We agreed to ship the launch on Friday and to write the notes "
                               "before the review.") })
        || !runProgram(QStringLiteral("pactl"),
            { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") })) {
        fprintf(stderr, "needs espeak-ng and the session's lumavert_mic source\n");
        return 1;
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    auto model = std::make_shared<FakeMeetingModel>();
    server.setResponder([model](const auto& request) { return model->answer(request); });
    home.set(QStringLiteral("endpointOverride"), server.endpoint().toString());
    home.set(QStringLiteral("hasCompletedOnboarding"), true);
    SecretStore::install(std::make_shared<LibsecretSecretStore>());
    if (!KeychainStore::save(kCanaryKey)) {
        fprintf(stderr, "the session's keyring refused the key\n");
        return 1;
    }
    StatusWatcherService watcher;
    if (!watcher.isRunning()) {
        fprintf(stderr, "the status watcher did not come up\n");
        return 1;
    }
    LumavertProcess app(home, { QStringLiteral("--login-item") });
    if (!spinUntil([&] { return !watcher.items().isEmpty(); }, 60000)
        || !app.waitUntilReady(60000)) {
        fprintf(stderr, "the application did not come up:\n%s\n", qPrintable(app.log()));
        KeychainStore::deleteKey(false);
        return 1;
    }
    spinUntil([] { return false; }, 5000);
    figures("at rest before the meeting", app.pid(), 30);

    DesktopField call(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
        QStringList { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom Meeting") });
    const QString item = watcher.items().last();
    if (!call.isReady() || !watcher.click(item, QStringLiteral("Take meeting notes"))
        || !spinUntil(
            [&] {
                app.log();
                return meetingWhere(home, [](const Meeting& meeting) {
                    return meeting.status == Meeting::Status::recording();
                }).has_value();
            },
            20000)) {
        fprintf(stderr, "the meeting never recorded:\n%s\n", qPrintable(app.log()));
        KeychainStore::deleteKey(false);
        return 1;
    }
    QProcess talk;
    talk.start(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("while paplay -d lumavert_null '%1'; do sleep 1; done").arg(speech) });
    // The island and the notepad settle first.
    spinUntil([] { return false; }, 5000);
    if (qEnvironmentVariableIntValue("LUMAVERT_BENCH_PAUSE")) {
        printf("pid %lld\n", app.pid());
        fflush(stdout);
        spinUntil([] { return false; }, 20000);
    }
    for (const int ms : latencies) {
        // As a call's playback: the sink and its monitor then run at this latency.
        QProcess hold;
        if (ms) {
            hold.start(QStringLiteral("pacat"),
                { QStringLiteral("--playback"), QStringLiteral("--raw"),
                    QStringLiteral("--latency-msec=%1").arg(ms), QStringLiteral("-d"),
                    QStringLiteral("lumavert_null"), QStringLiteral("/dev/zero") });
            if (!hold.waitForStarted()) {
                fprintf(stderr, "pacat did not start\n");
                break;
            }
            spinUntil([] { return false; }, 3000);
        }
        std::vector<double> resident { residentMiB(app.pid()) };
        const std::string what = ms
            ? "recording a meeting beside a speaking call, server at " + std::to_string(ms) + " ms"
            : std::string("recording a meeting beside a speaking call, server at its own latency");
        figures(what.c_str(), app.pid(), minutes * 60,
            [&](int) { resident.push_back(residentMiB(app.pid())); });
        printf("  resident MiB at each minute from the start:");
        for (size_t i = 0; i < resident.size(); ++i)
            printf(" %zu:%.1f", i, resident[i]);
        printf("\n");
        // The app's own account of what woke its main thread, the last two reports.
        if (qEnvironmentVariable("LUMAVERT_TRACE_WAKEUPS") == QLatin1String("1")) {
            QStringList traces;
            for (const QString& line : app.log().split(u'\n'))
                if (line.contains(QStringLiteral("wake trace:")))
                    traces << line;
            for (const QString& line : traces.mid(std::max(0, int(traces.size()) - 2)))
                printf("  %s\n", qPrintable(line));
        }
        fflush(stdout);
        if (ms) {
            hold.kill();
            hold.waitForFinished();
        }
    }
    talk.kill();
    talk.waitForFinished();
    watcher.click(item, QStringLiteral("Stop meeting notes"));
    spinUntil([] { return false; }, 3000);
    app.quit();
    KeychainStore::deleteKey(false);
    return 0;
}
