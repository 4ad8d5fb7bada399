// An hour of AAC (index at the end) decoded into "mic.raw" and levels through the sandboxed
// decoder, beside the bare decoder writing the same samples to nowhere: the floor. Then the whole
// import with its playable copy, and the copy's encoder alone on a 420-s piece per AAC coder.

#include "bench/BenchStats.h"
#include "core/meetings/AudioImport.h"
#include "core/meetings/FFmpeg.h"
#include "platform/MediaReader.h"
#include "platform/linux/BwrapMediaSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace lumavert;
using lumavert::bench::loadAverages;
using lumavert::bench::percentile;

// Kibibytes of a "/proc/self/status" field.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                .trimmed()
                .split(' ')
                .first()
                .toLongLong();
    return -1;
}

// The peak resident size starts again from the current one.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool run(const QString& program, const QStringList& arguments, const QString& input = {})
{
    QProcess process;
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool makeHour(const QString& folder, const QString& hour)
{
    const QString speech = QDir(folder).filePath(QStringLiteral("speech.wav"));
    return run(QStringLiteral("/usr/bin/espeak-ng"),
               { "-w", speech,
                   "We went over the budget again, and then the plan for spring, and who writes "
                   "the notes this week." })
        && run(QStringLiteral("/usr/bin/ffmpeg"),
            { "-nostdin", "-loglevel", "error", "-y", "-stream_loop", "-1", "-i", speech, "-t",
                "3600", "-c:a", "aac", "-aac_coder", "fast", "-b:a", "64k", hour });
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    const QString hour = folder.filePath(QStringLiteral("hour.m4a"));
    if (!folder.isValid() || !makeHour(folder.path(), hour)) {
        std::fprintf(
            stderr, "MediaDecodeBench: espeak-ng and ffmpeg are needed to make the input\n");
        return 1;
    }
    BwrapMediaSandbox sandbox;
    NoMediaReader reader;
    const QString meeting = folder.filePath(QStringLiteral("meetings/BENCH"));

    // "mic.raw" and levels: the import's own writer fed by the sandboxed decoder.
    const QString track = folder.filePath(QStringLiteral("mic.raw.partial"));
    auto measured = [](const auto& work, qint64* growthKiB) {
        const qint64 before = statusKiB("VmRSS:");
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const qint64 samples = work();
        const double seconds = secondsSince(start);
        if (growthKiB)
            *growthKiB = statusKiB("VmHWM:") - before;
        if (samples < 3600LL * 16000 - 16000) {
            std::fprintf(stderr, "MediaDecodeBench: the decode failed\n");
            std::exit(1);
        }
        return seconds;
    };
    auto trackOnly = [&]() -> qint64 {
        QFile handle(track);
        if (!handle.open(QIODevice::WriteOnly))
            return -1;
        auto writer = AudioImport::Writer::make(handle);
        const auto info = FFmpeg::probe(sandbox, hour);
        if (!writer || !info)
            return -1;
        const auto decoded = FFmpeg::decode(sandbox, hour, FFmpeg::tracksToMix(info->audio),
            [&](std::span<const float> batch) { return writer->append(batch); }, {});
        if (!decoded || !writer->finish())
            return -1;
        benchmark::DoNotOptimize(writer->takeLevels());
        return writer->samples();
    };
    auto wholeImport = [&]() -> qint64 {
        const auto decoded = AudioImport::decode(hour, meeting, false, sandbox, reader, {});
        return decoded && decoded->playable ? decoded->samples : -1;
    };
    auto floor = [&] {
        const auto start = std::chrono::steady_clock::now();
        run(QStringLiteral("/usr/bin/ffmpeg"),
            { "-nostdin", "-loglevel", "error", "-i", hour, "-ac", "1", "-ar", "16000", "-f",
                "f32le", "-" });
        return secondsSince(start);
    };

    // Warm the page cache and the decoder's libraries.
    measured(trackOnly, nullptr);
    floor();
    constexpr int trials = 7;
    const std::string loadBefore = loadAverages();
    std::vector<double> oursSeconds, floorSeconds, growth;
    for (int trial = 0; trial < trials; ++trial) {
        qint64 grown = 0;
        if (trial % 2) {
            oursSeconds.push_back(measured(trackOnly, &grown));
            floorSeconds.push_back(floor());
        } else {
            floorSeconds.push_back(floor());
            oursSeconds.push_back(measured(trackOnly, &grown));
        }
        growth.push_back(double(grown) / 1024);
    }
    std::printf("\nInput: 3600 s of AAC, index at the end (%lld bytes), %d alternating runs each\n",
        static_cast<long long>(QFileInfo(hour).size()), trials);
    std::printf("load average before: %s, after: %s\n", loadBefore.c_str(), loadAverages().c_str());
    std::printf("%-44s %9s %9s\n", "", "p50", "p99");
    std::printf("%-44s %8.2fs %8.2fs   (goal <= 5 s)\n", "mic.raw + levels, decoder under bwrap",
        percentile(oursSeconds, 0.5), percentile(oursSeconds, 0.99));
    std::printf("%-44s %8.2fs %8.2fs\n", "floor: bare ffmpeg to /dev/null",
        percentile(floorSeconds, 0.5), percentile(floorSeconds, 0.99));
    std::printf("%-44s %8.2f  %8.2f\n", "ratio (ours / floor)",
        percentile(oursSeconds, 0.5) / percentile(floorSeconds, 0.5),
        percentile(oursSeconds, 0.99) / percentile(floorSeconds, 0.99));
    std::printf("%-44s %7.2fMiB %6.2fMiB   (goal <= 4 MiB)\n", "app peak memory growth per decode",
        percentile(growth, 0.5), percentile(growth, 0.99));

    // The whole import: the same decode feeding the playable copy's encoder as well.
    constexpr int importTrials = 3;
    std::vector<double> importSeconds, importGrowth;
    for (int trial = 0; trial < importTrials; ++trial) {
        qint64 grown = 0;
        importSeconds.push_back(measured(wholeImport, &grown));
        importGrowth.push_back(double(grown) / 1024);
    }
    std::printf("load average: %s\n", loadAverages().c_str());
    std::printf("%-44s %8.2fs %8.2fs   (%d runs)\n", "whole import with audio.m4a (fast coder)",
        percentile(importSeconds, 0.5), percentile(importSeconds, 0.99), importTrials);
    std::printf("%-44s %7.2fMiB %6.2fMiB\n", "app peak memory growth per import",
        percentile(importGrowth, 0.5), percentile(importGrowth, 0.99));

    // The copy's encoder alone, per coder, on a 420-s piece of the same samples.
    const QString piece = folder.filePath(QStringLiteral("piece.f32"));
    run(QStringLiteral("/usr/bin/ffmpeg"),
        { "-nostdin", "-loglevel", "error", "-y", "-i", hour, "-t", "420", "-ac", "1", "-ar",
            "16000", "-f", "f32le", piece });
    for (const char* coder : { "twoloop", "fast" }) {
        std::vector<double> seconds;
        for (int trial = 0; trial < 3; ++trial) {
            const auto start = std::chrono::steady_clock::now();
            run(QStringLiteral("/usr/bin/ffmpeg"),
                { "-nostdin", "-loglevel", "error", "-y", "-f", "f32le", "-ar", "16000", "-ac", "1",
                    "-i", piece, "-c:a", "aac", "-aac_coder", coder, "-b:a", "32k", "-f", "ipod",
                    folder.filePath(QStringLiteral("piece.m4a")) });
            seconds.push_back(secondsSince(start));
        }
        std::printf("AAC copy of a 420-s piece, %-17s %8.2fs %8.2fs   (load %s)\n",
            (std::string(coder) + " coder").c_str(), percentile(seconds, 0.5),
            percentile(seconds, 0.99), loadAverages().c_str());
    }
    benchmark::Shutdown();
    return 0;
}
