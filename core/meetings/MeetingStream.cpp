#include "core/meetings/MeetingStream.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

QByteArray MeetingStream::pcm16(const std::vector<float>& samples)
{
    QByteArray bytes;
    appendPcm16(samples, bytes);
    return bytes;
}

void MeetingStream::appendPcm16(std::span<const float> samples, QByteArray& bytes)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + qsizetype(samples.size()) * 2);
    char* out = bytes.data() + start;
    for (const float x : samples) {
        const float v = (x >= 1.0f || std::isnan(x)) ? 32767.0f : std::max(x, -1.0f) * 32767.0f;
        const auto value = quint16(qint16(v));
        *out++ = char(value & 0xff);
        *out++ = char(value >> 8);
    }
}

std::vector<float> MeetingStream::floats(const QByteArray& bytes)
{
    std::vector<float> out(std::size_t(bytes.size() / 2));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(qint16(quint16(data[2 * i]) | quint16(data[2 * i + 1] << 8))) / 32767.0f;
    return out;
}

std::vector<float> MeetingStream::mix(
    const std::vector<float>& a, const std::vector<float>& b, qint64 count)
{
    std::vector<float> out(std::size_t(std::max<qint64>(0, count)));
    auto clamp = [](float x) { return std::isnan(x) ? 1.0f : std::clamp(x, -1.0f, 1.0f); };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool hasA = i < a.size();
        const bool hasB = i < b.size();
        if (hasA && hasB)
            out[i] = clamp(a[i] + b[i]);
        else if (hasA)
            out[i] = clamp(a[i]);
        else if (hasB)
            out[i] = clamp(b[i]);
    }
    return out;
}

std::optional<float> MeetingStream::normalizingGain(const std::vector<float>& samples)
{
    if (samples.empty())
        return std::nullopt;
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return gainForPeak(peak);
}

std::optional<float> MeetingStream::gainForPeak(float peak)
{
    if (peak < 0.001f)
        return std::nullopt;
    if (peak < 0.5f)
        return std::min(0.7f / peak, 20.0f);
    return 1.0f;
}

double MeetingStream::speechSeconds(const std::vector<float>& samples)
{
    std::vector<float> levels;
    appendFrameLevels(samples, levels);
    return speechSecondsOfFrames(levels);
}

void MeetingStream::appendFrameLevels(std::span<const float> samples, std::vector<float>& levels)
{
    const std::size_t frames = samples.size() / speechFrame;
    levels.reserve(levels.size() + frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t i = 0; i < speechFrame; ++i)
            sum += samples[f * speechFrame + i] * samples[f * speechFrame + i];
        levels.push_back(std::sqrt(sum / float(speechFrame)));
    }
}

double MeetingStream::speechSecondsOfFrames(const std::vector<float>& levels)
{
    if (levels.empty())
        return 0;
    std::vector<float> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double threshold = std::max(double(sorted[sorted.size() / 10]) * 5.6, 0.01);
    const auto loud = std::count_if(
        levels.begin(), levels.end(), [threshold](float r) { return double(r) > threshold; });
    return double(loud) * 0.03;
}

double MeetingStream::speechThreshold(double duration)
{
    return std::clamp(duration * 0.013, 0.6, 2.0);
}

qint64 MeetingStream::samples(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return qint64(std::round(seconds * sampleRate));
}

std::pair<qint64, qint64> MeetingStream::align(qint64 written, qint64 expected)
{
    if (written < expected - tolerance)
        return { expected - written, 0 };
    if (expected + tolerance < written)
        return { 0, written - expected };
    return { 0, 0 };
}

Decimator::Decimator(double sourceRate, double targetRate)
    : ratio(std::max(sourceRate / targetRate, 1.0))
{
}

std::vector<float> Decimator::process(const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve(std::size_t(double(input.size()) / ratio) + 1);
    for (float value : input) {
        position += 1;
        count += 1;
        sum += value;
        if (position >= ratio) {
            out.push_back(sum / float(count));
            count = 0;
            sum = 0;
            position -= ratio;
        }
    }
    return out;
}

void Decimator::reset()
{
    position = 0;
    sum = 0;
    count = 0;
}

} // namespace lumavert
