// Our FLAC encoder against libFLAC at compression level 5 on the same speech, in memory:
// p50 and p99 of whole encodes, output size, and the ratios, all from one run with the load
// average beside them. The goal: at least 1.5 times libFLAC's speed at no more than its size.

#include "bench/BenchStats.h"
#include "core/cloud/FLACEncoder.h"
#include "core/cloud/flac/Kernels.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using lumavert::bench::loadAverages;
using lumavert::bench::percentile;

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
    // Repeatable dither, so every run encodes the same samples.
    if (QProcess::execute(QStringLiteral("sox"),
            { QStringLiteral("-R"), wav, QStringLiteral("-r"), QString::number(kRate),
                QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed-integer"),
                QStringLiteral("-t"), QStringLiteral("raw"), raw })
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

qint64 encodeWith(const lumavert::FLACEncoder::Kernels& kernels)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    lumavert::FLACEncoder::StreamWriter writer(buffer, kRate, 1, kernels);
    if (!writer.begin())
        return -1;
    for (size_t at = 0; at < g_speech.size(); at += kChunk)
        if (!writer.write(g_speech.data() + at, qint64(std::min(kChunk, g_speech.size() - at))))
            return -1;
    if (!writer.finish())
        return -1;
    return buffer.size();
}

// With the inner loops this processor runs fastest.
qint64 encodeOurs()
{
    return encodeWith(lumavert::FLACEncoder::bestKernels());
}

// With the loops a processor without AVX2 runs.
qint64 encodeOursPortable()
{
    return encodeWith(lumavert::FLACEncoder::portableKernels());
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

// Times one encode, in milliseconds.
template<typename Encode> double timeOne(Encode&& encode)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(encode());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Our stream decodes back to the input, so the figures are of a working encoder.
bool oursRoundTrips()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    lumavert::FLACEncoder::StreamWriter writer(buffer, kRate, 1);
    if (!writer.begin() || !writer.write(g_speech.data(), qint64(g_speech.size()))
        || !writer.finish())
        return false;
    struct Ctx
    {
        const QByteArray bytes;
        qint64 offset = 0;
        std::vector<qint16> samples;
    } ctx { buffer.data(), 0, {} };
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    auto read = [](const FLAC__StreamDecoder*, FLAC__byte out[], size_t* n,
                    void* data) -> FLAC__StreamDecoderReadStatus {
        auto* c = static_cast<Ctx*>(data);
        *n = std::min<size_t>(*n, size_t(c->bytes.size() - c->offset));
        std::memcpy(out, c->bytes.constData() + c->offset, *n);
        c->offset += qint64(*n);
        return *n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                  : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    };
    auto write
        = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
              const FLAC__int32* const channels[], void* data) -> FLAC__StreamDecoderWriteStatus {
        auto* c = static_cast<Ctx*>(data);
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            c->samples.push_back(qint16(channels[0][i]));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    bool ok = FLAC__stream_decoder_init_stream(
                  decoder, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error, &ctx)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    ok = ok && FLAC__stream_decoder_process_until_end_of_stream(decoder);
    ok = FLAC__stream_decoder_finish(decoder) && ok;
    FLAC__stream_decoder_delete(decoder);
    return ok && ctx.samples == g_speech;
}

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

    // Alternating single encodes, so both encoders meet the same load; the order flips each
    // trial.
    constexpr int kTrials = 300;
    const std::string loadBefore = loadAverages();
    for (int warm = 0; warm < 5; ++warm) {
        benchmark::DoNotOptimize(encodeOurs());
        benchmark::DoNotOptimize(encodeReference());
    }
    std::vector<double> ours, portable, reference;
    for (int trial = 0; trial < kTrials; ++trial) {
        if (trial % 2) {
            ours.push_back(timeOne(encodeOurs));
            reference.push_back(timeOne(encodeReference));
            portable.push_back(timeOne(encodeOursPortable));
        } else {
            portable.push_back(timeOne(encodeOursPortable));
            reference.push_back(timeOne(encodeReference));
            ours.push_back(timeOne(encodeOurs));
        }
    }
    const qint64 portableBytes = encodeOursPortable();
    const double portableP50 = percentile(portable, 0.50);
    const qint64 oursBytes = encodeOurs();
    const qint64 referenceBytes = encodeReference();
    const double seconds = double(g_speech.size()) / kRate;
    const double oursP50 = percentile(ours, 0.50), oursP99 = percentile(ours, 0.99);
    const double refP50 = percentile(reference, 0.50), refP99 = percentile(reference, 0.99);
    const double sizeRatio = double(oursBytes) / double(referenceBytes);
    const double speedP50 = refP50 / oursP50;
    const double speedP99 = refP99 / oursP99;

    std::printf("\nInput: %.1f s of 16 kHz mono speech (%zu bytes of PCM), %d alternating "
                "encodes each\n",
        seconds, g_speech.size() * 2, kTrials);
    std::printf("load average before: %s, after: %s\n", loadBefore.c_str(), loadAverages().c_str());
    std::printf(
        "%-16s %10s %9s %9s %12s\n", "encoder", "output B", "p50 ms", "p99 ms", "x realtime");
    std::printf("%-16s %10lld %9.3f %9.3f %12.0f\n", "ours", static_cast<long long>(oursBytes),
        oursP50, oursP99, seconds * 1000 / oursP50);
    std::printf("%-16s %10lld %9.3f %9.3f %12.0f\n", "ours, portable",
        static_cast<long long>(portableBytes), portableP50, percentile(portable, 0.99),
        seconds * 1000 / portableP50);
    std::printf("%-16s %10lld %9.3f %9.3f %12.0f\n", "libFLAC -5",
        static_cast<long long>(referenceBytes), refP50, refP99, seconds * 1000 / refP50);
    std::printf("size ratio (ours / libFLAC):          %.4f  (goal <= 1.0000)\n", sizeRatio);
    std::printf("speed ratio p50 (libFLAC / ours):     %.3f   (goal >= 1.5)\n", speedP50);
    std::printf("speed ratio p99 (libFLAC / ours):     %.3f\n", speedP99);
    std::printf("speed ratio p50, portable loops:      %.3f\n", refP50 / portableP50);
    std::printf(
        "round trip through libFLAC:           %s\n", oursRoundTrips() ? "bit-exact" : "FAILED");
    return 0;
}
