// A meeting's capture in real time on the desktop backends: the default PulseAudio source as the
// microphone and the default sink's monitor as call audio, drained every 250 ms into the two
// tracks, for ten minutes (the first argument changes the minutes). Run by hand under
// scripts/desktop-session; too long for the test run.
//
// Figures, each with the load average at start and end: the process's CPU as a share of one
// core over the whole capture (goal <= 2 %), p50 and p99 of that share over 10-s windows, beside
// the same process idle on its event loop for 30 s first as the floor; and the resident memory
// at the first minute and at the last (goal: flat).

#include "bench/BenchStats.h"
#include "core/meetings/MeetingCapture.h"
#include "platform/AudioInput.h"
#include "platform/SystemAudioTap.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseSystemAudio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace lumavert;
using lumavert::bench::loadAverages;
using lumavert::bench::percentile;
using lumavert::bench::processCpuSeconds;
using lumavert::bench::residentMiB;

struct Windows
{
    std::vector<double> percent;
    double total = 0;
};

// The process's CPU share of one core in 10-s windows over `seconds` of its event loop, with
// `minute` called at the end of each minute.
Windows measure(int seconds, const std::function<void(int)>& minute = {})
{
    Windows windows;
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = processCpuSeconds();
    for (int window = 0; window < seconds / 10; ++window) {
        const double cpu = processCpuSeconds();
        const qint64 from = wall.elapsed();
        const qint64 until = qint64(window + 1) * 10000;
        // Waits on the event loop, so the floor is the loop's own idle cost.
        QEventLoop loop;
        QTimer::singleShot(
            std::chrono::milliseconds(until - from), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        windows.percent.push_back(
            100.0 * (processCpuSeconds() - cpu) / (double(wall.elapsed() - from) / 1000.0));
        if (minute && (window + 1) % 6 == 0)
            minute((window + 1) / 6);
    }
    windows.total = 100.0 * (processCpuSeconds() - cpuStart) / (double(wall.elapsed()) / 1000.0);
    return windows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "run under scripts/desktop-session\n");
        return 1;
    }
    AudioInput::installFactory([] { return std::make_shared<PulseAudioInput>(); });
    SystemAudio::install(std::make_shared<PulseSystemAudio>());
    // Call audio flows as in a call: a stream plays into the sink the whole time.
    QProcess playing;
    playing.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
    if (!playing.waitForStarted()) {
        std::fprintf(stderr, "pacat did not start\n");
        return 1;
    }

    std::printf("load average at start: %s\n", loadAverages().c_str());
    const Windows idle = measure(30);
    std::printf("floor, idle event loop: %.3f %% of a core (p50 %.3f, p99 %.3f)\n", idle.total,
        percentile(idle.percent, 0.5), percentile(idle.percent, 0.99));

    QTemporaryDir folder;
    const auto capture = MeetingCapture::create(folder.path());
    if (const auto started = capture->start(true); !started) {
        std::fprintf(stderr, "capture did not start: %s\n", qPrintable(started.error()));
        return 1;
    }
    std::vector<double> resident;
    const Windows capturing = measure(minutes * 60, [&](int minute) {
        resident.push_back(residentMiB());
        std::printf("minute %d: RSS %.2f MiB, tracks %lld samples, load %s\n", minute,
            resident.back(), static_cast<long long>(MeetingCapture::recordedSamples(folder.path())),
            loadAverages().c_str());
        std::fflush(stdout);
    });
    capture->stop();
    playing.kill();
    playing.waitForFinished();

    std::printf("capture and drain: %.3f %% of a core (goal <= 2 %%; p50 %.3f, p99 %.3f over "
                "10-s windows), floor %.3f %%\n",
        capturing.total, percentile(capturing.percent, 0.5), percentile(capturing.percent, 0.99),
        idle.total);
    if (!resident.empty())
        std::printf("RSS: minute 1 %.2f MiB, minute %d %.2f MiB (goal: flat), change %+.2f MiB\n",
            resident.front(), minutes, resident.back(), resident.back() - resident.front());
    std::printf("load average at end: %s\n", loadAverages().c_str());
    return 0;
}
