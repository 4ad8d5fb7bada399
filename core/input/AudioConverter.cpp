#include "core/input/AudioConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace lumavert {
namespace {

using SampleFormat = AudioFormat::SampleFormat;

bool readable(const AudioFormat& format)
{
    return format.sampleRate > 0 && format.channelCount > 0 && format.bytesPerSample() > 0;
}

float sampleAt(const void* data, SampleFormat format, size_t index)
{
    switch (format) {
    case SampleFormat::int16:
        return static_cast<const qint16*>(data)[index] * (1.0f / 32768.0f);
    case SampleFormat::int32:
        return float(static_cast<const qint32*>(data)[index] * (1.0 / 2147483648.0));
    case SampleFormat::float32:
        return static_cast<const float*>(data)[index];
    case SampleFormat::float64:
        return float(static_cast<const double*>(data)[index]);
    case SampleFormat::unknown:
        break;
    }
    return 0;
}

qint16 toInt16(float value)
{
    const float scaled = std::nearbyint(value * 32768.0f);
    return qint16(std::clamp(scaled, -32768.0f, 32767.0f));
}

double sinc(double x)
{
    if (std::abs(x) < 1e-9)
        return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Blackman window over [-1, 1].
double window(double x)
{
    if (std::abs(x) >= 1)
        return 0;
    const double t = (x + 1) / 2;
    return 0.42 - 0.5 * std::cos(2 * std::numbers::pi * t)
        + 0.08 * std::cos(4 * std::numbers::pi * t);
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::make(
    const AudioFormat& input, const AudioFormat& output)
{
    if (!readable(input) || !readable(output) || output.channelCount != 1
        || output.sampleFormat != SampleFormat::int16 || !output.interleaved)
        return nullptr;
    return std::unique_ptr<AudioConverter>(new AudioConverter(input, output));
}

AudioConverter::AudioConverter(const AudioFormat& input, const AudioFormat& output)
    : m_input(input)
    , m_output(output)
{
    m_passThrough = input.sampleRate == output.sampleRate && input.channelCount == 1
        && input.sampleFormat == SampleFormat::int16;
    m_resampling = input.sampleRate != output.sampleRate;
    if (!m_resampling)
        return;
    m_step = input.sampleRate / output.sampleRate;
    // Cut below the lower of the two Nyquist frequencies, relative to the input rate.
    const double cutoff = 0.94 * std::min(1.0, output.sampleRate / input.sampleRate);
    m_halfTaps = int(std::ceil(8.0 / cutoff));
    m_phases = 256;
    const int taps = 2 * m_halfTaps;
    m_kernel.resize(size_t(m_phases) * taps);
    for (int phase = 0; phase < m_phases; ++phase) {
        const double fraction = double(phase) / m_phases;
        float* row = &m_kernel[size_t(phase) * taps];
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            // Distance from the output instant to input sample k of the window.
            const double x = fraction + (m_halfTaps - 1 - k);
            const double value = cutoff * sinc(cutoff * x) * window(x / m_halfTaps);
            row[k] = float(value);
            sum += value;
        }
        for (int k = 0; k < taps; ++k)
            row[k] = float(row[k] / sum);
    }
    // Silence before the first sample, so the first output sits on the first input sample.
    m_history.assign(size_t(m_halfTaps - 1), 0.0f);
    m_position = m_halfTaps - 1;
}

tl::expected<quint32, QString> AudioConverter::convert(
    const AudioBufferView& buffer, qint16* out, quint32 capacity)
{
    if (!(buffer.format == m_input))
        return tl::make_unexpected(QStringLiteral("buffer format differs from the converter's"));
    if (buffer.frameLength > 0 && !buffer.data)
        return tl::make_unexpected(QStringLiteral("buffer has no readable samples"));

    quint32 written = 0;
    const quint32 fromPending = std::min<quint32>(capacity, quint32(m_pending.size()));
    if (fromPending > 0) {
        std::copy_n(m_pending.begin(), fromPending, out);
        m_pending.erase(m_pending.begin(), m_pending.begin() + fromPending);
        written = fromPending;
    }

    if (m_passThrough) {
        const auto* samples = static_cast<const qint16*>(buffer.data);
        const quint32 fits = std::min(buffer.frameLength, capacity - written);
        if (fits > 0)
            std::memcpy(out + written, samples, size_t(fits) * 2);
        m_pending.insert(m_pending.end(), samples + fits, samples + buffer.frameLength);
        return written + fits;
    }

    appendMono(buffer);
    if (!m_resampling) {
        const quint32 available = quint32(m_history.size());
        const quint32 fits = std::min(available, capacity - written);
        for (quint32 i = 0; i < fits; ++i)
            out[written + i] = toInt16(m_history[i]);
        for (quint32 i = fits; i < available; ++i)
            m_pending.push_back(toInt16(m_history[i]));
        m_history.clear();
        return written + fits;
    }
    return written + resample(out + written, capacity - written);
}

void AudioConverter::appendMono(const AudioBufferView& buffer)
{
    const quint32 channels = m_input.channelCount;
    const size_t start = m_history.size();
    m_history.resize(start + buffer.frameLength);
    const float scale = 1.0f / float(channels);
    for (quint32 frame = 0; frame < buffer.frameLength; ++frame) {
        float sum = 0;
        for (quint32 channel = 0; channel < channels; ++channel) {
            const size_t index = m_input.interleaved ? size_t(frame) * channels + channel
                                                     : size_t(channel) * buffer.frameLength + frame;
            sum += sampleAt(buffer.data, m_input.sampleFormat, index);
        }
        m_history[start + frame] = sum * scale;
    }
}

quint32 AudioConverter::resample(qint16* out, quint32 capacity)
{
    const int taps = 2 * m_halfTaps;
    quint32 produced = 0;
    for (;;) {
        const auto base = qint64(std::floor(m_position));
        // The last tap reaches base + halfTaps; wait for more input when it is not there yet.
        if (base + m_halfTaps >= qint64(m_history.size()))
            break;
        const double fraction = m_position - double(base);
        const int phase = std::min(m_phases - 1, int(fraction * m_phases + 0.5));
        const float* row = &m_kernel[size_t(phase) * taps];
        const float* input = &m_history[size_t(base - (m_halfTaps - 1))];
        float sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += row[k] * input[k];
        const qint16 sample = toInt16(sum);
        if (produced < capacity)
            out[produced++] = sample;
        else
            m_pending.push_back(sample);
        m_position += m_step;
    }
    // Keep what the next outputs still need.
    const auto keepFrom = qint64(std::floor(m_position)) - (m_halfTaps - 1);
    if (keepFrom > 0) {
        const size_t drop = std::min(size_t(keepFrom), m_history.size());
        m_history.erase(m_history.begin(), m_history.begin() + qint64(drop));
        m_position -= double(drop);
    }
    return produced;
}

} // namespace lumavert
