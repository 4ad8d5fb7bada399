#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

// What every benchmark prints beside its figures: the load average of the machine, and the
// median and the 99th percentile of single rounds, so that figures of one run on a busy machine
// can still be compared.
namespace lumavert::bench {

// The stamp, in milliseconds of the monotonic clock, of the first line from `from` on that holds
// `mark`, in a log written with QT_MESSAGE_PATTERN="%{time boot} …".
inline std::optional<double> stampOf(const QString& log, const QString& mark, qsizetype from)
{
    const qsizetype at = log.indexOf(mark, from);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = log.lastIndexOf(QLatin1Char('\n'), at) + 1;
    bool ok = false;
    const double seconds
        = QStringView(log).mid(start, at - start).trimmed().split(u' ').first().toDouble(&ok);
    return ok ? std::optional<double>(seconds * 1000.0) : std::nullopt;
}

// A point of the monotonic clock in the milliseconds the log's stamps use.
inline double monotonicMs(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

// The sample at fraction `q` of the sorted samples, by nearest rank (`q` of 1 is the largest);
// 0 when there are none.
inline double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

// The one-minute load average; -1 when it cannot be read.
inline double loadAverage()
{
    double load[1] = { 0 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The one-, five- and fifteen-minute load averages, as text; "?" when they cannot be read.
inline std::string loadAverages()
{
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The median and the 99th percentile of `ms` as the counters `prefix`p50_ms and `prefix`p99_ms.
inline void addPercentiles(
    benchmark::State& state, const std::vector<double>& ms, const std::string& prefix = {})
{
    if (ms.empty())
        return;
    state.counters[prefix + "p50_ms"] = percentile(ms, 0.50);
    state.counters[prefix + "p99_ms"] = percentile(ms, 0.99);
}

// The one-minute load average as the counter "load1", when it can be read.
inline void addLoad(benchmark::State& state)
{
    if (const double load = loadAverage(); load >= 0)
        state.counters["load1"] = load;
}

// Times each round's `call` on its own; the median, the 99th percentile and the load.
template<typename Call> void timeCalls(benchmark::State& state, Call&& call)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        call();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    addPercentiles(state, ms);
    addLoad(state);
}

// The CPU time this process has used so far, in seconds (its own threads only).
inline double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// This process's resident memory in MiB; -1 when it cannot be read.
inline double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
        ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
        : -1;
}

} // namespace lumavert::bench
