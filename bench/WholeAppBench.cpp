// The real lumavert executable on the private desktop, as a person runs it all day: start-up to
// the tray icon registered, idle memory and CPU over a minute after start-up and again after a
// run of dictations, key-up to text in a GTK entry with an instant fake server, and key-down to
// the first microphone frame, cold (the first capture after launch) and warm (the others), and
// key-down to the pill's first pixels beside a bare window's. Openbox manages the windows
// throughout, as a desktop does.
// Then a day's other roads (every page opened by its link, a voice note opened with the
// application, a meeting taken beside a call, with its capture CPU per hour of recording) and the
// idle figures once more; last, its ordinary windows and the notepad closed, the memory against the
// after-start figure. Run under scripts/desktop-session; the first argument is the number of
// dictations (20; 0 for the start-up figures alone), the second the idle seconds (60), the third
// the meeting's seconds (60), the fourth the launches timed before all that (10).
// LUMAVERT_BENCH_DICTATIONS_ONLY ends the run after the dictations' figures;
// LUMAVERT_BENCH_SLOW_MS prints the log of each dictation slower than that, from its key-up to
// the text and from its key-down to the pill's first frame.
// LUMAVERT_BENCH_COMPOSITOR=1 runs xcompmgr beside openbox. LUMAVERT_TRACE_WAKEUPS=1 prints
// the app's account of what woke it at rest.

#include "bench/BenchStats.h"
#include "bench/CloseWindows.h"
#include "bench/FirstPixels.h"
#include "bench/ThreadTimes.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "platform/SecretStore.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeApp.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/FakeMeetingModel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestKey.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace lumavert;
using namespace lumavert::test;

namespace {

using lumavert::bench::FirstPixels;
using lumavert::bench::loadAverages;
using lumavert::bench::monotonicMs;
using lumavert::bench::percentile;
using lumavert::bench::stampOf;
using lumavert::bench::ThreadTimes;
using lumavert::bench::threadTimes;

using SteadyClock = std::chrono::steady_clock;
const QString kSpoken = QStringLiteral("Every word of this sentence arrives in the right place.");

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Resident memory in KiB, from /proc.
long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// User and system CPU time in clock ticks, from /proc.
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces; the fields after it are counted from its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

void idleFigures(const char* when, qint64 pid, int seconds)
{
    const long ticksBefore = cpuTicks(pid);
    const long rssBefore = residentKiB(pid);
    const auto start = SteadyClock::now();
    spinUntil([] { return false; }, seconds * 1000);
    const double wallMs = msSince(start);
    const double cpuMs
        = double(cpuTicks(pid) - ticksBefore) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    printf("idle %d s %s: resident %.1f → %.1f MiB, CPU %.0f ms (%.2f %% of one core)\n", seconds,
        when, double(rssBefore) / 1024.0, double(residentKiB(pid)) / 1024.0, cpuMs,
        100.0 * cpuMs / wallMs);
}

void printSeries(const char* what, const std::vector<double>& values)
{
    if (values.empty()) {
        printf("%s: no rounds\n", what);
        return;
    }
    printf("%s: rounds %zu  p50 %.1f ms  p90 %.1f ms  max %.1f ms\n", what, values.size(),
        percentile(values, 0.5), percentile(values, 0.9),
        *std::max_element(values.begin(), values.end()));
}

// Every stage between key-up and the text in the field, from the application's own log lines
// (stamped with the monotonic clock, which is the bench's steady clock) — so that the next
// regression shows in one run.
struct KeyUpStage
{
    const char* name;
    QString mark; // the log line that ends the stage
    std::vector<double> ms;
};

std::vector<KeyUpStage> keyUpStages()
{
    return {
        { "key-up seen", QStringLiteral("state → finalizing"), {} },
        { "stop capture (tail, verdict)", QStringLiteral("state → transcribing"), {} },
        { "encode (FLAC)", QStringLiteral("FLAC "), {} },
        { "upload (request sent)", QStringLiteral("request sent: "), {} },
        { "answer", QStringLiteral("answer received: "), {} },
        { "finish", QStringLiteral("state → inserting"), {} },
        { "record on the disk", QStringLiteral("record written before the insertion"), {} },
        { "on target, field read", QStringLiteral("field read for the insertion"), {} },
        { "insert call (AT-SPI)", QStringLiteral("inserted via"), {} },
    };
}

// Every stage between key-down and the first captured frame, from the same log lines: what runs
// on the main thread before the engine starts shows as the second stage. The start of the
// dictation as the pill and the cue see it comes after the engine's start.
std::vector<KeyUpStage> keyDownStages()
{
    return {
        { "key-down at the tap", QStringLiteral("tap: talk key down handed over"), {} },
        { "key-down seen", QStringLiteral("begin: talk key down"), {} },
        { "until the engine started", QStringLiteral("capture start: "), {} },
        { "first buffer", QStringLiteral("first buffer: "), {} },
    };
}

// --- Memory beside its floor: resident and private memory and the shared libraries mapped, for
// the executable and for a program with only a tray icon and a shown Qt Quick Controls window.

struct MemoryFigures
{
    double residentMiB = -1;
    double privateMiB = -1;
    int libraries = -1;
};

MemoryFigures memoryOf(qint64 pid)
{
    MemoryFigures figures;
    figures.residentMiB = double(residentKiB(pid)) / 1024.0;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (rollup.open(QIODevice::ReadOnly)) {
        long privateKiB = 0;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
                privateKiB += line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong();
        }
        figures.privateMiB = double(privateKiB) / 1024.0;
    }
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (maps.open(QIODevice::ReadOnly)) {
        QSet<QByteArray> paths;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash >= 0 && line.indexOf(".so", slash) >= 0)
                paths.insert(line.mid(slash));
        }
        figures.libraries = int(paths.size());
    }
    return figures;
}

void printStage(const char* what, const std::vector<double>& values)
{
    if (values.empty()) {
        printf("  %-28s no rounds\n", what);
        return;
    }
    printf("  %-28s load %s  rounds %zu  p50 %6.1f ms  p99 %6.1f ms\n", what,
        loadAverages().c_str(), values.size(), percentile(values, 0.5), percentile(values, 0.99));
}

// Resident KiB of each mapping, by file (or "[heap]", "[anon]", "[stack]"), from smaps.
std::map<QString, long> residentByMapping(qint64 pid)
{
    std::map<QString, long> rows;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return rows;
    QString current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && fields[3].contains(':'))
            current = fields.size() > 5 ? QString::fromUtf8(fields[5]) : QStringLiteral("[anon]");
        else if (fields.size() >= 2 && fields[0] == "Rss:")
            rows[current] += fields[1].toLong();
    }
    return rows;
}

// The resident MiB of each kind of owner: the program's own file (its code, constants and the
// QML compiled into it), the heap (glibc's arenas and large blocks, anonymous; Qt's pixmap cache
// and the QML type loader's compiled components live there), the QML engines' JavaScript heap,
// the windows' images, fonts, the libraries the floor maps too and those it does not, the rest.
std::map<QString, double> residentByOwner(
    const std::map<QString, long>& rows, const std::map<QString, long>& floor, qint64 pid)
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    std::map<QString, double> owners;
    for (const auto& [path, kib] : rows) {
        QString owner = QStringLiteral("other");
        if (path == program)
            owner = QStringLiteral("program");
        else if (path == QStringLiteral("[heap]") || path == QStringLiteral("[anon]"))
            owner = QStringLiteral("heap");
        else if (path.contains(QStringLiteral("JSGCHeap")))
            owner = QStringLiteral("QML JS heap");
        // The software renderer's window images, shared with the X server: no GPU here.
        else if (path.contains(QStringLiteral("memfd:xorg")) || path.startsWith(u"/SYSV"))
            owner = QStringLiteral("window images");
        else if (path.endsWith(QStringLiteral(".ttf")) || path.endsWith(QStringLiteral(".otf")))
            owner = QStringLiteral("fonts");
        else if (path.contains(QStringLiteral(".so")))
            owner = floor.count(path) ? QStringLiteral("libraries both map")
                                      : QStringLiteral("libraries only it maps");
        owners[owner] += double(kib) / 1024.0;
    }
    return owners;
}

// What dominates the application's resident memory, and the libraries it maps that the floor
// does not (features loaded at rest).
void printMappings(qint64 pid, qint64 floorPid)
{
    const std::map<QString, long> app = residentByMapping(pid);
    const std::map<QString, long> floor = residentByMapping(floorPid);
    std::vector<std::pair<long, QString>> largest;
    long extraKiB = 0;
    std::vector<std::pair<long, QString>> extra;
    for (const auto& [path, kib] : app) {
        largest.push_back({ kib, path });
        if (path.contains(QStringLiteral(".so")) && !floor.count(path)) {
            extraKiB += kib;
            extra.push_back({ kib, path.section(u'/', -1) });
        }
    }
    std::sort(largest.rbegin(), largest.rend());
    std::sort(extra.rbegin(), extra.rend());
    QStringList top;
    for (std::size_t i = 0; i < std::min<std::size_t>(10, largest.size()); ++i)
        top << QStringLiteral("%1 %2")
                   .arg(largest[i].second.section(u'/', -1))
                   .arg(double(largest[i].first) / 1024.0, 0, 'f', 1);
    printf("  largest mappings (MiB): %s\n", qPrintable(top.join(QStringLiteral(", "))));
    QStringList names;
    for (std::size_t i = 0; i < std::min<std::size_t>(12, extra.size()); ++i)
        names << QStringLiteral("%1 %2").arg(extra[i].second).arg(extra[i].first);
    printf("  %zu libraries the floor does not map, %.1f MiB resident (KiB): %s\n", extra.size(),
        double(extraKiB) / 1024.0, qPrintable(names.join(QStringLiteral(", "))));
    const std::map<QString, double> appOwners = residentByOwner(app, floor, pid);
    const std::map<QString, double> floorOwners = residentByOwner(floor, floor, floorPid);
    QStringList owners;
    for (const auto& [owner, mib] : appOwners) {
        const auto there = floorOwners.find(owner);
        owners << QStringLiteral("%1 %2 | %3")
                      .arg(owner)
                      .arg(mib, 0, 'f', 1)
                      .arg(there == floorOwners.end() ? 0.0 : there->second, 0, 'f', 1);
    }
    printf("  resident by owner, app | floor (MiB): %s\n",
        qPrintable(owners.join(QStringLiteral(", "))));
}

// A few samples a quarter second apart: the p50 and the p99 (the largest of so few). Gives the
// resident p50.
double printMemory(const char* when, qint64 pid, qint64 floorPid)
{
    std::vector<double> resident, privateMiB, floorResident, floorPrivate;
    MemoryFigures app, floor;
    for (int i = 0; i < 8; ++i) {
        app = memoryOf(pid);
        floor = memoryOf(floorPid);
        resident.push_back(app.residentMiB);
        privateMiB.push_back(app.privateMiB);
        floorResident.push_back(floor.residentMiB);
        floorPrivate.push_back(floor.privateMiB);
        spinUntil([] { return false; }, 250);
    }
    const auto p = [](const std::vector<double>& v, double q) { return percentile(v, q); };
    printf("memory %s (load %s): resident p50 %.1f p99 %.1f MiB, private p50 %.1f p99 %.1f MiB, "
           "%d libraries | floor resident p50 %.1f p99 %.1f MiB, private p50 %.1f MiB, "
           "%d libraries | resident %.2f× the floor\n",
        when, loadAverages().c_str(), p(resident, 0.5), p(resident, 0.99), p(privateMiB, 0.5),
        p(privateMiB, 0.99), app.libraries, p(floorResident, 0.5), p(floorResident, 0.99),
        p(floorPrivate, 0.5), floor.libraries, p(resident, 0.5) / p(floorResident, 0.5));
    printMappings(pid, floorPid);
    return p(resident, 0.5);
}

// The playback streams the process holds open on the sound server, as the server lists them.
int openPlaybackStreams(qint64 pid)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("sink-inputs") });
    pactl.waitForFinished(10000);
    return int(QString::fromUtf8(pactl.readAllStandardOutput())
                   .count(QStringLiteral("application.process.id = \"%1\"").arg(pid)));
}

struct RestWindow
{
    double wakeUpsPerMinute = 0;
    double cpuPercent = 0;
};

// Switches and run time of one thread name, summed over its threads.
struct Woken
{
    long long switches = 0;
    long long runNs = 0;
};

// From one sample to the next, with the woken threads' switches and run time added to
// `byThread`.
RestWindow restBetween(const std::map<qint64, ThreadTimes>& before,
    const std::map<qint64, ThreadTimes>& after, double seconds,
    std::map<QString, Woken>* byThread = nullptr)
{
    long long switches = 0;
    long long runNs = 0;
    for (const auto& [tid, times] : after) {
        const auto was = before.find(tid);
        const long long woke = times.switches - (was == before.end() ? 0 : was->second.switches);
        const long long ran = times.runNs - (was == before.end() ? 0 : was->second.runNs);
        switches += woke;
        runNs += ran;
        if (byThread && woke > 0) {
            (*byThread)[times.name].switches += woke;
            (*byThread)[times.name].runNs += ran;
        }
    }
    return { double(switches) * 60.0 / seconds, 100.0 * double(runNs) / (seconds * 1e9) };
}

// Wake-ups per minute and CPU of the application and the floor side by side, in windows of
// five seconds (p50, p99 over the windows), with the application's threads that woke.
// With LUMAVERT_TRACE_WAKEUPS=1 the app's own account of what woke it is printed after them.
void restFigures(const char* when, LumavertProcess& process, qint64 floorPid, int seconds)
{
    const qint64 pid = process.pid();
    const qsizetype logFrom = process.log().size();
    const int windowMs = seconds >= 10 ? 5000 : 1000;
    const int windows = std::max(1, seconds * 1000 / windowMs);
    const std::string loadBefore = loadAverages();
    std::vector<double> wakes, cpu, floorWakes, floorCpu;
    std::map<QString, Woken> byThread;
    const auto first = threadTimes(pid);
    const auto floorFirst = threadTimes(floorPid);
    auto last = first;
    auto floorLast = floorFirst;
    const auto start = SteadyClock::now();
    auto windowStart = start;
    for (int i = 0; i < windows; ++i) {
        spinUntil([] { return false; }, windowMs);
        const auto now = threadTimes(pid);
        const auto floorNow = threadTimes(floorPid);
        const double elapsed = msSince(windowStart) / 1000.0;
        windowStart = SteadyClock::now();
        const RestWindow app = restBetween(last, now, elapsed, &byThread);
        const RestWindow floor = restBetween(floorLast, floorNow, elapsed);
        wakes.push_back(app.wakeUpsPerMinute);
        cpu.push_back(app.cpuPercent);
        floorWakes.push_back(floor.wakeUpsPerMinute);
        floorCpu.push_back(floor.cpuPercent);
        last = now;
        floorLast = floorNow;
    }
    const double total = msSince(start) / 1000.0;
    const RestWindow app = restBetween(first, last, total);
    const RestWindow floor = restBetween(floorFirst, floorLast, total);
    printf("rest %d s %s (load %s → %s), %d windows of %d s, switches of all threads (app %zu, "
           "floor %zu threads):\n",
        seconds, when, loadBefore.c_str(), loadAverages().c_str(), windows, windowMs / 1000,
        last.size(), floorLast.size());
    printf("  wake-ups per minute: app %.0f (p50 %.0f, p99 %.0f), floor %.0f (p50 %.0f, p99 "
           "%.0f)\n",
        app.wakeUpsPerMinute, percentile(wakes, 0.5), percentile(wakes, 0.99),
        floor.wakeUpsPerMinute, percentile(floorWakes, 0.5), percentile(floorWakes, 0.99));
    printf("  CPU %% of a core: app %.3f (p50 %.3f, p99 %.3f), floor %.3f (p50 %.3f, p99 %.3f)\n",
        app.cpuPercent, percentile(cpu, 0.5), percentile(cpu, 0.99), floor.cpuPercent,
        percentile(floorCpu, 0.5), percentile(floorCpu, 0.99));
    std::vector<std::pair<long long, QString>> woken;
    for (const auto& [name, thread] : byThread)
        woken.push_back({ thread.switches, name });
    std::sort(woken.rbegin(), woken.rend());
    QStringList names;
    for (const auto& [count, name] : woken)
        names << QStringLiteral("%1 %2 (%3 ms)")
                     .arg(name)
                     .arg(count)
                     .arg(double(byThread[name].runNs) / 1e6, 0, 'f', 1);
    printf("  playback streams open at rest: app %d, floor %d\n", openPlaybackStreams(pid),
        openPlaybackStreams(floorPid));
    printf("  app threads that woke: %s\n",
        names.isEmpty() ? "none" : qPrintable(names.mid(0, 6).join(QStringLiteral(", "))));
    if (qEnvironmentVariable("LUMAVERT_TRACE_WAKEUPS") == QLatin1String("1")) {
        for (const QString& line : process.log().mid(logFrom).split(u'\n'))
            if (line.contains(QStringLiteral("wake trace:")))
                printf("  %s\n", qPrintable(line));
    }
}

// A second launch handing `arguments` over, as a link or the file manager does.
bool handOver(const AppHome& home, const QStringList& arguments)
{
    LumavertProcess second(home, arguments);
    return spinUntil([&] { return !second.isRunning(); }, 30000) && second.exitedCleanly();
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

// The roads of a day beside dictation, so that the idle figures after it count what they leave.
void dayOfRoads(const AppHome& home, LumavertProcess& app, StatusWatcherService& watcher,
    const QString& speech, int meetingSeconds)
{
    const auto started = SteadyClock::now();
    int pages = 0;
    for (const char* page : { "history", "meetings", "drafts", "dictionary", "snippets", "styles",
             "transcribe", "settings", "history" }) {
        if (handOver(home, { QStringLiteral("lumavertmac://") + QLatin1String(page) }))
            ++pages;
        spinUntil([] { return false; }, 1500);
    }
    printf("day: %d of 9 page links opened their page\n", pages);

    const QString note = home.root() + QStringLiteral("/voice-note.wav");
    QFile::copy(speech, note);
    const auto noteOpened = SteadyClock::now();
    const bool handed = handOver(home, { note });
    std::optional<Meeting> imported;
    spinUntil(
        [&] {
            app.log();
            imported = meetingWhere(home, [](const Meeting& meeting) {
                return meeting.sourceName == QStringLiteral("voice-note.wav")
                    && meeting.status.value != Meeting::Status::Case::processing;
            });
            return imported.has_value();
        },
        60000);
    printf("day: voice note opened with the app %s, %s in %.0f ms\n", handed ? "handed" : "lost",
        imported
            ? qPrintable(imported->status.name() + QStringLiteral(" ") + imported->status.reason)
            : "never out of processing",
        msSince(noteOpened));

    DesktopField call(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
        QStringList { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom Meeting") });
    const QString item = watcher.items().isEmpty() ? QString() : watcher.items().last();
    if (!call.isReady() || item.isEmpty()
        || !watcher.click(item, QStringLiteral("Take meeting notes"))) {
        printf("day: the meeting did not start (call window or status item missing)\n");
        return;
    }
    const bool recording = spinUntil(
        [&] {
            app.log();
            return meetingWhere(home, [](const Meeting& meeting) {
                return meeting.status == Meeting::Status::recording();
            }).has_value();
        },
        20000);
    if (!recording) {
        printf("day: the meeting never recorded\n");
        return;
    }
    // The call speaks for the whole meeting; the capture's cost is the process's CPU over it.
    QProcess talk;
    talk.start(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("while paplay -d lumavert_null '%1'; do :; done").arg(speech) });
    const std::string loadBefore = loadAverages();
    const long ticksBefore = cpuTicks(app.pid());
    const auto recordStart = SteadyClock::now();
    spinUntil([] { return false; }, meetingSeconds * 1000);
    const double recordedSeconds = msSince(recordStart) / 1000.0;
    const double cpuSeconds = double(cpuTicks(app.pid()) - ticksBefore) / sysconf(_SC_CLK_TCK);
    talk.kill();
    talk.waitForFinished();
    printf("meeting capture, %.0f s beside a speaking call (load %s → %s): CPU %.3f %% of a core, "
           "%.1f CPU-seconds per hour of recording (pieces uploaded and live captions included)\n",
        recordedSeconds, loadBefore.c_str(), loadAverages().c_str(),
        100.0 * cpuSeconds / recordedSeconds, 3600.0 * cpuSeconds / recordedSeconds);
    watcher.click(item, QStringLiteral("Stop meeting notes"));
    const auto stopped = SteadyClock::now();
    const bool ready = spinUntil(
        [&] {
            app.log();
            return meetingWhere(home, [](const Meeting& meeting) {
                return meeting.kind() != Meeting::Kind::voiceMessage
                    && meeting.status == Meeting::Status::ready();
            }).has_value();
        },
        120000);
    printf("day: meeting stopped to notes ready %s %.0f ms; the whole day's roads %.0f s\n",
        ready ? "in" : "not within", msSince(stopped), msSince(started) / 1000.0);
}

// The start-up's stages as the application's log marks them ("start-up: <stage>"), each from
// the launch, over rounds; a stage an older build does not mark is left out.
struct StartupRounds
{
    struct Stages
    {
        std::vector<QString> order;
        std::map<QString, std::vector<double>> at;
    };
    Stages login, person;
    std::vector<double> tray, talkKey, window, floorTray, floorWindow;
};

void markedStages(StartupRounds::Stages& rounds, const QString& log, double launchedMs)
{
    static const QRegularExpression mark(
        QStringLiteral("^\\s*([0-9.]+) .*start-up: (.+)$"), QRegularExpression::MultilineOption);
    for (auto it = mark.globalMatch(log); it.hasNext();) {
        const auto match = it.next();
        const QString stage = match.captured(2).trimmed();
        if (std::find(rounds.order.begin(), rounds.order.end(), stage) == rounds.order.end())
            rounds.order.push_back(stage);
        rounds.at[stage].push_back(match.captured(1).toDouble() * 1000.0 - launchedMs);
    }
}

// The floor program's launch to its tray icon and its window's first frame.
void floorLaunch(StartupRounds& rounds, StatusWatcherService& watcher)
{
    QProcess floor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    floor.setProcessEnvironment(environment);
    const qsizetype itemsBefore = watcher.items().size();
    const auto launched = SteadyClock::now();
    floor.start(QStringLiteral(LUMAVERT_MEMORY_FLOOR), {});
    std::optional<double> tray;
    QByteArray said;
    spinUntil(
        [&] {
            if (!tray && watcher.items().size() > itemsBefore)
                tray = msSince(launched);
            said += floor.readAllStandardOutput();
            return tray && said.contains("shown");
        },
        30000);
    if (said.contains("shown"))
        rounds.floorWindow.push_back(msSince(launched));
    if (tray)
        rounds.floorTray.push_back(*tray);
    floor.terminate();
    floor.waitForFinished();
}

// Launches as at login (to the tray icon and the talk key) and as a person's (to the main
// window's first frame), each beside a launch of the floor program.
StartupRounds startupRounds(const AppHome& home, StatusWatcherService& watcher, int count)
{
    StartupRounds rounds;
    for (int round = 0; round < count; ++round) {
        floorLaunch(rounds, watcher);
        {
            const qsizetype itemsBefore = watcher.items().size();
            const auto launched = SteadyClock::now();
            LumavertProcess app(home, { QStringLiteral("--login-item") });
            if (spinUntil([&] { return watcher.items().size() > itemsBefore; }, 60000))
                rounds.tray.push_back(msSince(launched));
            if (app.waitUntilReady(60000))
                rounds.talkKey.push_back(msSince(launched));
            app.waitForLog(QStringLiteral("start-up: launched"), 10000);
            markedStages(rounds.login, app.log(), monotonicMs(launched));
            app.quit();
        }
        {
            const auto launched = SteadyClock::now();
            LumavertProcess app(home);
            if (app.waitForLog(QStringLiteral("start-up: main window drawn"), 60000)) {
                const std::optional<double> at
                    = stampOf(app.log(), QStringLiteral("start-up: main window drawn"), 0);
                if (at)
                    rounds.window.push_back(*at - monotonicMs(launched));
            }
            markedStages(rounds.person, app.log(), monotonicMs(launched));
            app.quit();
        }
    }
    return rounds;
}

// A home's first launch that reads a window's words makes the ordinary-words list into a cache
// file; every later launch maps it. The measured launch is a later one, as a person's every day
// is.
void buildWordsCache(const AppHome& home)
{
    const QDir cache(home.root() + QStringLiteral("/cache/ai.lumavert.mac"));
    const auto built = [&] {
        return !cache.entryList({ QStringLiteral("ordinary-words-*.txt") }, QDir::Files).isEmpty();
    };
    if (built())
        return;
    LumavertProcess app(home, { QStringLiteral("--login-item") });
    app.waitUntilReady(60000);
    if (!spinUntil(built, 20000))
        fprintf(stderr, "the ordinary-words cache was not made\n");
    app.quit();
}

void printStartup(const StartupRounds& rounds)
{
    printf("start-up, %zu launches each (goal: tray <= 150 ms, main window <= 300 ms):\n",
        rounds.tray.size());
    printStage("tray icon registered", rounds.tray);
    printStage("floor: its tray icon", rounds.floorTray);
    printStage("talk key listening", rounds.talkKey);
    printStage("main window's first frame", rounds.window);
    printStage("floor: its window's frame", rounds.floorWindow);
    const auto print = [](const char* which, const StartupRounds::Stages& stages) {
        printf(
            "  stages of the %s, from the launch (the p50's gain on the stage before):\n", which);
        double previous = 0;
        for (const QString& stage : stages.order) {
            const std::vector<double>& at = stages.at.at(stage);
            const double p50 = percentile(at, 0.5);
            printf("    %-44s at p50 %6.1f ms  p99 %6.1f ms  (+%.1f)\n", qPrintable(stage), p50,
                percentile(at, 0.99), p50 - previous);
            previous = p50;
        }
    };
    print("launches at login", rounds.login);
    print("launches that open the main window", rounds.person);
}

// Key-down to the first pixels of the floor: a shown window of the pill's kind that changes only
// what it draws. The first round after its launch is the cold one.
struct PixelRounds
{
    std::vector<double> cold, warm;
    // The first frame the application drew after the key, by its own log.
    std::vector<double> coldFrame, warmFrame;
    int restDraws = 0;
    int missed = 0;
};

// Waits for 300 ms without a draw (the last dictation's pill may still be leaving), for at most
// 10 s; false when the window never stopped drawing. Armed for the next draw.
bool untilQuiet(FirstPixels& pixels)
{
    const auto start = SteadyClock::now();
    for (;;) {
        pixels.arm();
        spinUntil([] { return false; }, 300);
        if (!pixels.drewSinceArm())
            return true;
        if (msSince(start) > 10000) {
            pixels.arm();
            return false;
        }
    }
}

PixelRounds pillFloorRounds(XTestKey& key, int rounds)
{
    PixelRounds figures;
    QProcess floor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    floor.setProcessEnvironment(environment);
    floor.start(QStringLiteral(LUMAVERT_PILL_FLOOR), {});
    QByteArray said;
    if (!spinUntil(
            [&] {
                said += floor.readAllStandardOutput();
                return said.contains("shown");
            },
            30000)) {
        fprintf(stderr, "the pill floor program did not show its window\n");
        return figures;
    }
    FirstPixels pixels("pill floor");
    for (int round = 0; round < rounds; ++round) {
        if (!untilQuiet(pixels))
            ++figures.restDraws;
        const auto keyDown = SteadyClock::now();
        key.set(true);
        const std::optional<double> drawn = pixels.waitForDraw(keyDown, 2000);
        if (drawn)
            (round == 0 ? figures.cold : figures.warm).push_back(*drawn);
        else
            ++figures.missed;
        spinUntil([] { return false; }, 100);
        key.set(false);
    }
    floor.terminate();
    floor.waitForFinished();
    return figures;
}

void printPixels(const PixelRounds& app, const PixelRounds& floor, bool managed)
{
    printf("key-down to the pill's first pixels (XDamage; goal: warm p50 <= 16 ms, p99 <= 33 ms, "
           "cold <= 60 ms; floor: a shown window of its kind changing what it draws; window "
           "manager %s):\n",
        managed ? "openbox" : "none");
    printStage("cold (first after launch)", app.cold);
    printStage("warm", app.warm);
    printStage("frame swapped, cold (log)", app.coldFrame);
    printStage("frame swapped, warm (log)", app.warmFrame);
    printStage("floor: cold", floor.cold);
    printStage("floor: warm", floor.warm);
    printf("  rounds whose window kept drawing for 10 s before the key: app %d, floor %d; rounds "
           "with no draw "
           "within 2 s: app %d, floor %d\n",
        app.restDraws, floor.restDraws, app.missed, floor.missed);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    QApplication qtApp(argc, argv);
    // Before any window: a desktop's window manager maps, stacks and focuses them.
    WindowManager windowManager;
    // LUMAVERT_BENCH_COMPOSITOR=1: xcompmgr blends the windows, as a composited desktop does.
    QProcess compositor;
    if (qEnvironmentVariableIntValue("LUMAVERT_BENCH_COMPOSITOR") == 1) {
        compositor.start(QStringLiteral("xcompmgr"), {});
        spinUntil([] { return false; }, 500);
    }
    printf("window manager: %s; compositor: %s\n",
        windowManager.isReady() ? "openbox" : "none (openbox failed)",
        compositor.state() == QProcess::Running ? "xcompmgr" : "none");
    const int rounds = argc > 1 ? std::max(0, atoi(argv[1])) : 20;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    const int meetingSeconds = argc > 3 ? std::max(5, atoi(argv[3])) : 60;
    const int launches = argc > 4 ? std::max(1, atoi(argv[4])) : 10;
    // Rounds slower than this many milliseconds print their log (LUMAVERT_BENCH_SLOW_MS).
    const int slowMs = qEnvironmentVariableIntValue("LUMAVERT_BENCH_SLOW_MS");

    AppHome home;
    const QString speech = home.root() + QStringLiteral("/speech.wav");
    if (!runProgram(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, kSpoken })
        || !runProgram(QStringLiteral("pactl"),
            { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") })) {
        fprintf(stderr, "needs espeak-ng and the session's lumavert_mic source\n");
        return 1;
    }
    QProcess keepAlive;
    keepAlive.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    // Pieces, notes and voice notes; dictation's answers are queued below.
    auto model = std::make_shared<FakeMeetingModel>();
    server.setResponder([model](const auto& request) { return model->answer(request); });
    for (int i = 0; i < rounds * 2; ++i)
        server.enqueue("/v1beta/interactions",
            FakeGeminiServer::Answer::json(200, interactionAnswer(kSpoken)));
    home.set(QStringLiteral("endpointOverride"), server.endpoint().toString());
    home.set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    home.set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    home.set(QStringLiteral("liveTranscription"), false);
    home.set(QStringLiteral("hasCompletedOnboarding"), true);
    SecretStore::install(std::make_shared<LibsecretSecretStore>());
    if (!KeychainStore::save(kCanaryKey)) {
        fprintf(stderr, "the session's keyring refused the key\n");
        return 1;
    }
    StatusWatcherService watcher;
    DesktopField field(DesktopField::Kind::gtk);
    if (!watcher.isRunning() || !field.isReady() || !field.focus()) {
        fprintf(stderr, "the status watcher or the GTK entry did not come up\n");
        return 1;
    }

    // Each line stamped with the monotonic clock, for the stages after key-up.
    qputenv("QT_MESSAGE_PATTERN", "%{time boot} %{if-category}%{category}: %{endif}%{message}");
    printStartup(startupRounds(home, watcher, launches));
    // Before the application runs, which would dictate on the same key.
    const PixelRounds floorPixels = [&] {
        XTestKey floorKey(XK_Control_R);
        return pillFloorRounds(floorKey, std::max(rounds, 2));
    }();
    std::vector<KeyUpStage> stages = keyUpStages();
    std::vector<double> untilText;

    // The floor program runs beside the executable for the whole run, with its environment.
    QProcess memoryFloor;
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        memoryFloor.setProcessEnvironment(environment);
    }
    const auto floorLaunched = SteadyClock::now();
    memoryFloor.start(QStringLiteral(LUMAVERT_MEMORY_FLOOR), {});
    // The floor's own tray icon, beside which the application's is counted.
    const bool floorRegistered = spinUntil([&] { return !watcher.items().isEmpty(); }, 30000);
    const double floorToTray = msSince(floorLaunched);
    const bool floorShown = memoryFloor.waitForStarted(10000)
        && spinUntil(
            [&, said = QByteArray()]() mutable {
                said += memoryFloor.readAllStandardOutput();
                return said.contains("shown");
            },
            30000);
    if (!floorShown)
        fprintf(stderr, "the memory floor program did not show its window\n");

    buildWordsCache(home);
    const auto launched = SteadyClock::now();
    // As at login: in the background, with the entry keeping the focus.
    LumavertProcess app(home, { QStringLiteral("--login-item") });
    // Ends the app, the floor program and the playback keeping the sound server awake; the key
    // goes.
    const auto finish = [&] {
        app.quit();
        memoryFloor.terminate();
        memoryFloor.waitForFinished();
        KeychainStore::deleteKey(false);
        keepAlive.kill();
        keepAlive.waitForFinished();
        compositor.terminate();
        compositor.waitForFinished();
        return 0;
    };
    const qsizetype itemsBefore = watcher.items().size();
    const bool registered = spinUntil([&] { return watcher.items().size() > itemsBefore; }, 60000);
    const double toTray = msSince(launched);
    const bool ready = app.waitUntilReady(60000);
    const double toTalkKey = msSince(launched);
    if (!registered || !ready) {
        fprintf(stderr, "the application did not come up:\n%s\n", qPrintable(app.log()));
        KeychainStore::deleteKey(false);
        return 1;
    }
    printf("start-up (load %s): tray icon registered %.0f ms, talk key listening %.0f ms | floor's "
           "tray icon %s %.0f ms\n",
        loadAverages().c_str(), toTray, toTalkKey, floorRegistered ? "registered" : "not seen in",
        floorToTray);
    // What the launch leaves running in its first seconds (panels made ahead among it).
    restFigures("in the first 5 s after the launch", app, memoryFloor.processId(), 5);
    idleFigures("after start-up", app.pid(), idleSeconds);
    const double afterStart = printMemory("after start-up", app.pid(), memoryFloor.processId());
    restFigures("after start-up", app, memoryFloor.processId(), idleSeconds);
    // The menu's first open, after the rest above: opening it costs nothing at start.
    // LUMAVERT_BENCH_MENU=1 prints what the panel would draw, to compare two builds.
    const QStringList items = watcher.items();
    if (const auto menu = items.isEmpty() ? std::nullopt : watcher.openMenu(items.last())) {
        printf("tray menu's first open (load %s): %.1f ms to its layout, %lld items\n",
            loadAverages().c_str(), menu->ms, static_cast<long long>(menu->lines.size()));
        if (qEnvironmentVariableIntValue("LUMAVERT_BENCH_MENU") == 1)
            for (const QString& line : menu->lines)
                printf("  menu: %s\n", qPrintable(line));
    } else {
        printf("tray menu's first open: the menu was not served\n");
    }
    if (rounds == 0) {
        app.quit();
        memoryFloor.terminate();
        memoryFloor.waitForFinished();
        KeychainStore::deleteKey(false);
        return 0;
    }

    static const QRegularExpression firstBuffer(QStringLiteral("first buffer: ([0-9.]+)ms"));
    XTestKey key(XK_Control_R);
    std::vector<double> keyUpToText;
    std::vector<double> coldFrame;
    std::vector<double> warmFrame;
    std::vector<double> engineFrame;
    std::vector<KeyUpStage> downStages = keyDownStages();
    static const QRegularExpression captureStart(QStringLiteral("capture start: ([0-9.]+)ms"));
    std::vector<double> engineStart;
    PixelRounds pillPixels;
    FirstPixels pill("Lumavert bar");
    for (int round = 0; round < rounds; ++round) {
        // The launches before took the focus with their main windows, and without a window
        // manager the floor's window took it as it showed; without it the text goes by a paste
        // the entry never reads.
        if (!field.focus())
            fprintf(stderr, "round %d: the GTK entry did not take the focus back\n", round);
        field.ask(QStringLiteral("set  0"));
        if (!untilQuiet(pill))
            ++pillPixels.restDraws;
        const qsizetype from = app.log().size();
        const auto keyDown = SteadyClock::now();
        key.set(true);
        const std::optional<double> drawn = pill.waitForDraw(keyDown, 2000);
        if (drawn)
            (round == 0 ? pillPixels.cold : pillPixels.warm).push_back(*drawn);
        else
            ++pillPixels.missed;
        if (slowMs > 0 && (!drawn || *drawn > slowMs)) {
            // What came between the key and the frame: the tap, the engine, the pill.
            app.waitForLog(QStringLiteral("pill: first frame since turning active"), 2000, from);
            printf(
                "round %d: key-down to the pill's first pixels %.1f ms (key-down at %.3f):\n%s\n",
                round, drawn.value_or(-1), monotonicMs(keyDown) / 1000.0,
                qPrintable(app.log().mid(from)));
        }
        // The line is written as the first frame arrives; read within the 10 ms of a turn.
        std::optional<double> frame;
        spinUntil(
            [&] {
                const auto match = firstBuffer.match(app.log(), from);
                if (match.hasMatch() && !frame) {
                    frame = msSince(keyDown);
                    engineFrame.push_back(match.captured(1).toDouble());
                }
                return frame.has_value();
            },
            10000);
        if (frame) {
            // The line's own stamp, finer than the turn that read it.
            const QString log = app.log();
            if (const auto at = stampOf(log, QStringLiteral("first buffer: "), from))
                frame = std::max(0.0, *at - monotonicMs(keyDown));
            (round == 0 ? coldFrame : warmFrame).push_back(*frame);
            if (const auto drawn
                = stampOf(log, QStringLiteral("pill: first frame since turning active"), from))
                (round == 0 ? pillPixels.coldFrame : pillPixels.warmFrame)
                    .push_back(std::max(0.0, *drawn - monotonicMs(keyDown)));
            if (const auto started = captureStart.match(log, from); started.hasMatch() && round > 0)
                engineStart.push_back(started.captured(1).toDouble());
            double previous = monotonicMs(keyDown);
            // A line an older build does not write joins its stage to the next.
            for (KeyUpStage& stage : downStages) {
                const std::optional<double> at = stampOf(log, stage.mark, from);
                if (!at)
                    continue;
                if (round > 0)
                    stage.ms.push_back(std::max(0.0, *at - previous));
                previous = *at;
            }
        }
        runProgram(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech });
        spinUntil([] { return false; }, 300);
        const auto keyUp = SteadyClock::now();
        const qsizetype keyUpFrom = app.log().size();
        key.set(false);
        // The words land as the finishing fitted them (capitals, spacing, punctuation), not
        // always as spoken: the stage ends with the first text in the emptied field, as the
        // entry's own change tells it (asking again and again would take the entry's thread
        // from the insertion it serves).
        field.tell(QStringLiteral("watch"));
        std::optional<QString> answer;
        spinUntil(
            [&] {
                if (!answer)
                    answer = field.answerIfAny();
                return answer.has_value();
            },
            20000);
        const std::optional<double> seenMs
            = answer ? test::DesktopField::seenAt(*answer) : std::nullopt;
        const QString landedText = answer ? answer->section(u' ', 2) : QString();
        const bool landed = seenMs.has_value();
        if (!landed) {
            // How the dictation ended tells a paste nobody read from a failed one.
            static const QRegularExpression ended(QStringLiteral("state → ([^\n]+)"));
            QString last = QStringLiteral("no end");
            for (auto it = ended.globalMatch(app.log(), keyUpFrom); it.hasNext();)
                last = it.next().captured(1);
            fprintf(stderr, "round %d: the text never arrived (%s)\n", round, qPrintable(last));
            continue;
        }
        const double textAt = *seenMs;
        keyUpToText.push_back(std::max(0.0, textAt - monotonicMs(keyUp)));
        if (round == 0 && landedText != kSpoken)
            printf("key-up to text: the words landed as \"%s\"\n", qPrintable(landedText));
        app.waitForLog(QStringLiteral("state → done"), 10000, from);
        const QString log = app.log();
        // A slow round's own lines show what the application did meanwhile.
        if (slowMs > 0 && keyUpToText.back() > slowMs)
            printf("round %d: key-up to text %.1f ms (key-up at %.3f, text at %.3f):\n%s\n", round,
                keyUpToText.back(), monotonicMs(keyUp) / 1000.0, textAt / 1000.0,
                qPrintable(log.mid(keyUpFrom)));
        double previous = monotonicMs(keyUp);
        // A line an older build does not write joins its stage to the next.
        for (KeyUpStage& stage : stages) {
            const std::optional<double> at = stampOf(log, stage.mark, keyUpFrom);
            if (!at)
                continue;
            stage.ms.push_back(std::max(0.0, *at - previous));
            previous = *at;
        }
        untilText.push_back(std::max(0.0, textAt - previous));
    }
    printSeries("key-up to text in a GTK entry (instant fake server)", keyUpToText);
    printf("key-up to text, stage by stage (the app's log, stamped to the millisecond):\n");
    printStage("key-up to text (whole)", keyUpToText);
    for (const KeyUpStage& stage : stages)
        printStage(stage.name, stage.ms);
    printStage("text changed (entry's signal)", untilText);
    printSeries("key-down to first frame, cold (first capture after launch)", coldFrame);
    printSeries("key-down to first frame, warm", warmFrame);
    printSeries("  of which engine start to first buffer (the app's own log)", engineFrame);
    printf("key-down to first frame (goal: p50 <= 15 ms warm, <= 60 ms cold; floor: the sound "
           "server's own start to first buffer):\n");
    printStage("cold (first after launch)", coldFrame);
    printStage("warm (whole)", warmFrame);
    for (const KeyUpStage& stage : downStages)
        printStage(stage.name, stage.ms);
    printStage("  of which the engine's start", engineStart);
    printStage("floor: engine start to buffer", engineFrame);
    printPixels(pillPixels, floorPixels, windowManager.isReady());
    if (qEnvironmentVariableIsSet("LUMAVERT_BENCH_DICTATIONS_ONLY"))
        return finish();
    idleFigures("after the dictations", app.pid(), idleSeconds);
    printMemory("after the dictations", app.pid(), memoryFloor.processId());
    restFigures("after the dictations", app, memoryFloor.processId(), idleSeconds);

    dayOfRoads(home, app, watcher, speech, meetingSeconds);
    idleFigures("after a day's roads", app.pid(), idleSeconds);
    printMemory("after a day's roads", app.pid(), memoryFloor.processId());
    restFigures("after a day's roads", app, memoryFloor.processId(), idleSeconds);
    // The page left open may move (the agent's orb turns while shown); minimized, nothing should.
    // Bare Xvfb minimizes nothing: without the window manager the windows stay shown.
    if (!windowManager.isReady())
        fprintf(stderr, "no window manager (openbox): the windows stay shown\n");
    runProgram(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("for w in $(xdotool search --pid %1 --onlyvisible --name .); do "
                           "xdotool windowminimize $w; done")
                .arg(app.pid()) });
    // The rest begins once the minimizing has settled: the windows' last frames and the window
    // manager's property changes are the act, not the rest.
    spinUntil([] { return false; }, 2000);
    restFigures("after a day's roads, its windows minimized (2 s after)", app,
        memoryFloor.processId(), idleSeconds);
    // Closed, the pages and panels let go of what they held; the app returns it a little after.
    // The notepad closes as its own close button hides it.
    const int closed = closeWindowsOf(app.pid(), { QStringLiteral("Notepad") });
    spinUntil([] { return false; }, 6000);
    printf("closed %d windows of the app, 6 s before:\n", closed);
    const double afterDay = printMemory(
        "after a day's roads, its windows closed", app.pid(), memoryFloor.processId());
    printf(
        "  resident after the day, its windows closed: %.2f× the after-start figure (%.1f MiB)\n",
        afterDay / afterStart, afterStart);

    return finish();
}
