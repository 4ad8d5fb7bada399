#pragma once

#include <QByteArray>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lumavert {

// Conversions and measures of the raw 16 kHz 16-bit mono tracks.
namespace MeetingStream {

inline constexpr double sampleRate = 16000.0;
// The timeline error (50 ms) left uncorrected before a writer pads or trims.
inline constexpr qint64 tolerance = 800;
inline constexpr double minSpeechSeconds = 0.6;

// Little-endian 16-bit samples: 1 or more and NaN give 32,767, the rest max(x, -1) × 32,767
// truncated, so -1 gives -32,767.
QByteArray pcm16(const std::vector<float>& samples);
// The same samples appended to `bytes`, for a writer that gathers them batch by batch.
void appendPcm16(std::span<const float> samples, QByteArray& bytes);
// Each 16-bit sample divided by 32,767; an odd last byte is ignored.
std::vector<float> floats(const QByteArray& bytes);
// Exactly `count` samples, the two tracks summed and clamped to [-1, 1]; NaN gives 1.
std::vector<float> mix(const std::vector<float>& a, const std::vector<float>& b, qint64 count);
// The gain that brings a quiet piece's peak to 0.7 (at most 20); none for silence.
std::optional<float> normalizingGain(const std::vector<float>& samples);
// The same from the piece's peak, for a piece measured a block at a time.
std::optional<float> gainForPeak(float peak);
// Seconds of 30-ms frames louder than the piece's own noise floor allows.
double speechSeconds(const std::vector<float>& samples);
// The samples of one 30-ms frame.
inline constexpr std::size_t speechFrame = 480;
// The loudness (root mean square) of each whole frame of `samples`, appended to `levels`.
void appendFrameLevels(std::span<const float> samples, std::vector<float>& levels);
// speechSeconds from the frame levels of the whole piece.
double speechSecondsOfFrames(const std::vector<float>& levels);
// Speech a piece of `duration` seconds needs: 1.3 % of it, within [0.6, 2.0] s.
double speechThreshold(double duration);
// Seconds to a sample position, halves away from zero, 0 when negative.
qint64 samples(double seconds);
// (pad, trim) that bring `written` samples to `expected` beyond the tolerance.
std::pair<qint64, qint64> align(qint64 written, qint64 expected);

} // namespace MeetingStream

// A running box average from any input rate down to 16 kHz (no upsampling).
struct Decimator
{
    double ratio = 1;
    double position = 0;
    float sum = 0;
    qint64 count = 0;

    Decimator(double sourceRate, double targetRate = MeetingStream::sampleRate);
    std::vector<float> process(const std::vector<float>& input);
    void reset();
};

} // namespace lumavert
