#include "core/input/AudioConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace lumavert {
namespace {

using SampleFormat = AudioFormat::SampleFormat;
const AudioFormat kTarget { 16000, 1, SampleFormat::int16, true };

std::vector<qint16> convertAll(AudioConverter& converter, const AudioFormat& format,
    const std::vector<float>& interleaved, size_t framesPerBuffer)
{
    std::vector<qint16> out;
    const size_t frames = interleaved.size() / format.channelCount;
    for (size_t at = 0; at < frames; at += framesPerBuffer) {
        const size_t count = std::min(framesPerBuffer, frames - at);
        const AudioBufferView view { format, interleaved.data() + at * format.channelCount,
            quint32(count), std::nullopt };
        const quint32 capacity = quint32(count * 16000 / format.sampleRate) + 64;
        std::vector<qint16> chunk(capacity);
        auto produced = converter.convert(view, chunk.data(), capacity);
        EXPECT_TRUE(produced.has_value());
        if (produced)
            out.insert(out.end(), chunk.begin(), chunk.begin() + *produced);
    }
    return out;
}

std::vector<float> tone(
    double frequency, double rate, double seconds, quint32 channels, float amplitude = 0.5f)
{
    const auto frames = size_t(rate * seconds);
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (quint32 c = 0; c < channels; ++c)
            samples[i * channels + c]
                = amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    return samples;
}

double rms(const std::vector<qint16>& samples, size_t skip)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = skip; i + skip < samples.size(); ++i, ++count)
        sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    return count ? std::sqrt(sum / double(count)) : 0;
}

TEST(AudioConverter, SixteenKilohertzMonoIntegerPassesThroughUnchanged)
{
    auto converter = AudioConverter::make(kTarget, kTarget);
    ASSERT_TRUE(converter);
    std::vector<qint16> in { 0, 1, -1, 32767, -32768, 1234, -4321 };
    std::vector<qint16> out(in.size() + 64);
    const AudioBufferView view { kTarget, in.data(), quint32(in.size()), std::nullopt };
    auto produced = converter->convert(view, out.data(), quint32(out.size()));
    ASSERT_TRUE(produced);
    out.resize(*produced);
    EXPECT_EQ(out, in);
}

TEST(AudioConverter, ResamplesKeepingSpeechBandAndCuttingAboveNyquist)
{
    struct Case
    {
        double rate;
        quint32 channels;
    };
    for (const Case c : { Case { 48000, 2 }, Case { 44100, 1 }, Case { 8000, 1 } }) {
        const AudioFormat format { c.rate, c.channels, SampleFormat::float32, true };
        auto converter = AudioConverter::make(format, kTarget);
        ASSERT_TRUE(converter);
        const auto pass = convertAll(*converter, format, tone(1000, c.rate, 1.0, c.channels), 1024);
        EXPECT_NEAR(double(pass.size()), 16000.0, 40.0) << c.rate;
        EXPECT_NEAR(rms(pass, 200), 0.5 / std::sqrt(2.0), 0.01) << c.rate;
        if (c.rate > 16000) {
            auto fresh = AudioConverter::make(format, kTarget);
            const auto cut = convertAll(*fresh, format, tone(11000, c.rate, 1.0, c.channels), 1024);
            EXPECT_LT(rms(cut, 200), 0.01) << c.rate;
        }
    }
}

TEST(AudioConverter, BufferBoundariesDoNotChangeTheOutput)
{
    const AudioFormat format { 48000, 1, SampleFormat::float32, true };
    const auto input = tone(440, 48000, 0.5, 1);
    auto whole = AudioConverter::make(format, kTarget);
    auto pieces = AudioConverter::make(format, kTarget);
    const auto once = convertAll(*whole, format, input, input.size());
    const auto chunked = convertAll(*pieces, format, input, 317);
    ASSERT_NEAR(double(once.size()), double(chunked.size()), 1.0);
    const size_t common = std::min(once.size(), chunked.size());
    for (size_t i = 0; i < common; ++i)
        ASSERT_EQ(once[i], chunked[i]) << i;
}

TEST(AudioConverter, AveragesChannelsAndReadsEveryLayout)
{
    struct Case
    {
        SampleFormat format;
        bool interleaved;
    };
    for (const Case c : { Case { SampleFormat::int16, true }, Case { SampleFormat::int32, true },
             Case { SampleFormat::float32, false }, Case { SampleFormat::float64, false } }) {
        const AudioFormat format { 16000, 2, c.format, c.interleaved };
        auto converter = AudioConverter::make(format, kTarget);
        ASSERT_TRUE(converter);
        // Left 0.5, right -0.25 for every frame: mono is 0.125.
        std::vector<std::byte> bytes(4 * 2 * format.bytesPerSample());
        for (int frame = 0; frame < 4; ++frame) {
            for (int channel = 0; channel < 2; ++channel) {
                const double value = channel == 0 ? 0.5 : -0.25;
                const size_t index
                    = c.interleaved ? size_t(frame * 2 + channel) : size_t(channel * 4 + frame);
                std::byte* at = bytes.data() + index * format.bytesPerSample();
                if (c.format == SampleFormat::int16) {
                    const auto v = qint16(value * 32768);
                    std::memcpy(at, &v, sizeof v);
                } else if (c.format == SampleFormat::int32) {
                    const auto v = qint32(value * 2147483648.0);
                    std::memcpy(at, &v, sizeof v);
                } else if (c.format == SampleFormat::float32) {
                    const auto v = float(value);
                    std::memcpy(at, &v, sizeof v);
                } else {
                    std::memcpy(at, &value, sizeof value);
                }
            }
        }
        std::vector<qint16> out(70);
        auto produced
            = converter->convert({ format, bytes.data(), 4, std::nullopt }, out.data(), 70);
        ASSERT_TRUE(produced);
        ASSERT_EQ(*produced, 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[size_t(i)], 4096) << int(c.format);
    }
}

TEST(AudioConverter, ClipsAndRejectsWhatItCannotConvert)
{
    const AudioFormat floats { 16000, 1, SampleFormat::float32, true };
    auto converter = AudioConverter::make(floats, kTarget);
    const std::vector<float> loud { 2.0f, -2.0f, 1.0f, -1.0f };
    std::vector<qint16> out(68);
    auto produced = converter->convert({ floats, loud.data(), 4, std::nullopt }, out.data(), 68);
    ASSERT_TRUE(produced);
    EXPECT_EQ(std::vector<qint16>(out.begin(), out.begin() + 4),
        (std::vector<qint16> { 32767, -32768, 32767, -32768 }));

    EXPECT_FALSE(converter->convert({ kTarget, loud.data(), 4, std::nullopt }, out.data(), 68));
    EXPECT_FALSE(converter->convert({ floats, nullptr, 4, std::nullopt }, out.data(), 68));
    EXPECT_FALSE(AudioConverter::make({ 0, 1, SampleFormat::float32, true }, kTarget));
    EXPECT_FALSE(AudioConverter::make({ 48000, 0, SampleFormat::float32, true }, kTarget));
    EXPECT_FALSE(AudioConverter::make({ 48000, 1, SampleFormat::unknown, true }, kTarget));
    EXPECT_FALSE(AudioConverter::make(floats, { 16000, 2, SampleFormat::int16, true }));
}

} // namespace
} // namespace lumavert
