// Our FLAC encoder against libFLAC at compression level 5 on the same speech, in memory:
// throughput and output size, printed side by side and as ratios.

#include "core/cloud/FLACEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 16000;

std::vector<qint16> g_speech;

struct Tally
{
    qint64 bytes = 0;
};
Tally g_ours;
Tally g_reference;

// About a minute of 16 kHz mono speech: espeak-ng, resampled by sox.
bool makeSpeech()
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    const QString raw = dir.filePath(QStringLiteral("speech.s16"));
    const QString text = QStringLiteral(
        "Good morning everyone. Before we start, I want to go over the plan for this quarter. "
        "We shipped the new onboarding flow last week, and the first numbers look promising: "
        "more people finish the setup, and fewer of them write to support. Next, the team will "
        "focus on the export feature, which customers have asked for since the spring. Please "
        "send me your estimates by Thursday, so that we can agree on the dates on Friday. "
        "Finally, remember that the office is closed on Monday for the public holiday.");
    if (QProcess::execute(QStringLiteral("espeak-ng"),
            { QStringLiteral("-s"), QStringLiteral("150"), QStringLiteral("-w"), wav, text })
        != 0)
        return false;
    if (QProcess::execute(QStringLiteral("sox"),
            { wav, QStringLiteral("-r"), QString::number(kRate), QStringLiteral("-c"),
                QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-t"),
                QStringLiteral("raw"), raw })
        != 0)
        return false;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    g_speech.resize(size_t(bytes.size() / 2));
    std::memcpy(g_speech.data(), bytes.constData(), g_speech.size() * 2);
    return !g_speech.empty();
}

// Feeds the encoders in 1,600-frame chunks (100 ms), as a capture does.
constexpr size_t kChunk = 1600;

qint64 encodeOurs()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    lumavert::FLACEncoder::StreamWriter writer(buffer, kRate, 1);
    if (!writer.begin())
        return -1;
    for (size_t at = 0; at < g_speech.size(); at += kChunk)
        if (!writer.write(g_speech.data() + at, qint64(std::min(kChunk, g_speech.size() - at))))
            return -1;
    if (!writer.finish())
        return -1;
    return buffer.size();
}

qint64 encodeReference()
{
    qint64 bytes = 0;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, 1);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, kRate);
    FLAC__stream_encoder_set_compression_level(encoder, 5);
    auto write = [](const FLAC__StreamEncoder*, const FLAC__byte[], size_t n, uint32_t, uint32_t,
                     void* data) -> FLAC__StreamEncoderWriteStatus {
        *static_cast<qint64*>(data) += qint64(n);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    FLAC__stream_encoder_init_stream(encoder, write, nullptr, nullptr, nullptr, &bytes);
    std::vector<FLAC__int32> wide(kChunk);
    for (size_t at = 0; at < g_speech.size(); at += kChunk) {
        const size_t n = std::min(kChunk, g_speech.size() - at);
        for (size_t i = 0; i < n; ++i)
            wide[i] = g_speech[at + i];
        FLAC__stream_encoder_process_interleaved(encoder, wide.data(), uint32_t(n));
    }
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return bytes;
}

template<qint64 (*Encode)(), Tally* T> void runEncoder(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = Encode();
        benchmark::DoNotOptimize(bytes);
    }
    T->bytes = bytes;
    state.SetBytesProcessed(state.iterations() * qint64(g_speech.size() * 2));
    state.counters["outputBytes"] = double(bytes);
    state.counters["xRealtime"] = benchmark::Counter(
        double(g_speech.size()) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(runEncoder<encodeOurs, &g_ours>)->Name("FLAC/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(runEncoder<encodeReference, &g_reference>)
    ->Name("FLAC/libFLAC-level5")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!makeSpeech()) {
        std::fprintf(stderr, "FLACEncoderBench: espeak-ng and sox are needed to make the input\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ours.bytes <= 0 || g_reference.bytes <= 0)
        return 0;

    // The ratios come from the best of many alternating runs, which a busy machine disturbs
    // least.
    double oursBest = 1e9, refBest = 1e9;
    for (int trial = 0; trial < 40; ++trial) {
        for (int which = 0; which < 2; ++which) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(which == 0 ? encodeOurs() : encodeReference());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            double& best = which == 0 ? oursBest : refBest;
            best = std::min(best, took.count());
        }
    }
    const double seconds = double(g_speech.size()) / kRate;
    const double oursRate = seconds / oursBest;
    const double refRate = seconds / refBest;
    std::printf("\nInput: %.1f s of 16 kHz mono speech (%zu bytes of PCM); best of 40 runs each\n",
        seconds, g_speech.size() * 2);
    std::printf("%-22s %12s %14s\n", "encoder", "output B", "x realtime");
    std::printf("%-22s %12lld %14.0f\n", "ours", static_cast<long long>(g_ours.bytes), oursRate);
    std::printf("%-22s %12lld %14.0f\n", "libFLAC level 5",
        static_cast<long long>(g_reference.bytes), refRate);
    std::printf("size ratio (ours / libFLAC):       %.4f\n",
        double(g_ours.bytes) / double(g_reference.bytes));
    std::printf("throughput ratio (ours / libFLAC): %.3f\n", oursRate / refRate);
    return 0;
}
