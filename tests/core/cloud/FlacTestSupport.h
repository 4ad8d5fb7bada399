#pragma once

// Helpers for the cloud tests that check FLAC output against the reference decoder and tools.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace lumavert::test {

struct DecodedFlac
{
    bool ok = false;
    bool md5Matched = false;
    unsigned sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    std::uint64_t totalSamples = 0;
    std::vector<qint16> samples; // interleaved
    QString error;
};

// Decodes with libFLAC, checking the STREAMINFO MD5 against the decoded samples.
inline DecodedFlac decodeFlac(const QByteArray& bytes)
{
    struct Ctx
    {
        const QByteArray* data;
        qint64 offset = 0;
        DecodedFlac* out;
    } ctx { &bytes, 0, nullptr };
    DecodedFlac result;
    ctx.out = &result;

    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                    void* data) -> FLAC__StreamDecoderReadStatus {
        auto* c = static_cast<Ctx*>(data);
        const qint64 left = c->data->size() - c->offset;
        if (left <= 0) {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }
        const size_t n = std::min<size_t>(*bytes, size_t(left));
        std::memcpy(buffer, c->data->constData() + c->offset, n);
        c->offset += qint64(n);
        *bytes = n;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    auto write
        = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
              const FLAC__int32* const buffer[], void* data) -> FLAC__StreamDecoderWriteStatus {
        auto* c = static_cast<Ctx*>(data);
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned ch = 0; ch < frame->header.channels; ++ch)
                c->out->samples.push_back(qint16(buffer[ch][i]));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    auto metadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* data) {
        auto* c = static_cast<Ctx*>(data);
        if (m->type == FLAC__METADATA_TYPE_STREAMINFO) {
            c->out->sampleRate = m->data.stream_info.sample_rate;
            c->out->channels = m->data.stream_info.channels;
            c->out->bitsPerSample = m->data.stream_info.bits_per_sample;
            c->out->totalSamples = m->data.stream_info.total_samples;
        }
    };
    auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
        auto* c = static_cast<Ctx*>(data);
        c->out->error = QString::fromLatin1(FLAC__StreamDecoderErrorStatusString[status]);
    };
    if (FLAC__stream_decoder_init_stream(
            decoder, read, nullptr, nullptr, nullptr, nullptr, write, metadata, error, &ctx)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        FLAC__stream_decoder_delete(decoder);
        result.error = QStringLiteral("init failed");
        return result;
    }
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder);
    result.md5Matched = FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);
    result.ok = decoded && result.error.isEmpty();
    return result;
}

inline DecodedFlac decodeFlacFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeFlac(file.readAll());
}

// Size of the same samples encoded by libFLAC at compression level 5.
inline qint64 libFlacLevel5Size(
    const std::vector<qint16>& interleaved, unsigned rate, unsigned channels)
{
    struct Sink
    {
        qint64 bytes = 0;
    } sink;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    FLAC__stream_encoder_set_compression_level(encoder, 5);
    auto write = [](const FLAC__StreamEncoder*, const FLAC__byte[], size_t bytes, uint32_t,
                     uint32_t, void* data) -> FLAC__StreamEncoderWriteStatus {
        static_cast<Sink*>(data)->bytes += qint64(bytes);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    FLAC__stream_encoder_init_stream(encoder, write, nullptr, nullptr, nullptr, &sink);
    std::vector<FLAC__int32> wide(interleaved.begin(), interleaved.end());
    FLAC__stream_encoder_process_interleaved(
        encoder, wide.data(), uint32_t(interleaved.size() / channels));
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return sink.bytes;
}

// `flac -t -w`: the reference tool's own verification, warnings counted as errors unless told.
inline bool flacToolAccepts(const QString& path, QString* output = nullptr, bool strict = true)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args { QStringLiteral("-t"), QStringLiteral("--silent"), path };
    if (strict)
        args.insert(1, QStringLiteral("-w"));
    process.start(QStringLiteral("flac"), args);
    if (!process.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 16 kHz mono speech from espeak-ng, resampled by sox; empty when the tools are missing.
inline std::vector<qint16> makeSpeech(const QString& folder, const QString& text)
{
    const QString wav = folder + QStringLiteral("/speech-raw.wav");
    const QString raw = folder + QStringLiteral("/speech.s16");
    if (QProcess::execute(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), wav, text }) != 0)
        return {};
    if (QProcess::execute(QStringLiteral("sox"),
            { wav, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                QStringLiteral("-e"), QStringLiteral("signed-integer"), QStringLiteral("-t"),
                QStringLiteral("raw"), raw })
        != 0)
        return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(size_t(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Deterministic pseudo-random samples.
inline std::vector<qint16> makeNoise(size_t count, int amplitude, std::uint32_t seed = 1)
{
    std::vector<qint16> out(count);
    std::uint32_t state = seed;
    for (auto& s : out) {
        state = state * 1664525u + 1013904223u;
        s = qint16(int((state >> 16) % std::uint32_t(2 * amplitude + 1)) - amplitude);
    }
    return out;
}

inline std::vector<qint16> makeSine(
    size_t frames, int channels, double rate, double hz, double amplitude)
{
    std::vector<qint16> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = qint16(std::lround(amplitude
                * std::sin(2 * std::numbers::pi * hz * (1 + 0.5 * c) * double(i) / rate)));
    return out;
}

} // namespace lumavert::test
