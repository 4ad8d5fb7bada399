#pragma once

#include "platform/AudioInput.h"

#include <QString>

#include <tl/expected.hpp>

#include <memory>
#include <vector>

namespace lumavert {

// Converts tap buffers of one input format to 16-bit interleaved PCM of one output format:
// channels are averaged, the rate is changed by a windowed-sinc resampler that keeps its state
// between buffers, so consecutive buffers join without clicks. Same rate and channel layout
// with 16-bit samples is copied unchanged.
class AudioConverter
{
public:
    // Nothing when either format is unusable or the output is not 16-bit mono interleaved.
    static std::unique_ptr<AudioConverter> make(
        const AudioFormat& input, const AudioFormat& output);

    const AudioFormat& inputFormat() const { return m_input; }
    const AudioFormat& outputFormat() const { return m_output; }

    // Converts one buffer in the input format into `out`; returns the frames written. Output that
    // does not fit in `capacity` frames is kept for the next call.
    tl::expected<quint32, QString> convert(
        const AudioBufferView& buffer, qint16* out, quint32 capacity);

private:
    AudioConverter(const AudioFormat& input, const AudioFormat& output);
    void appendMono(const AudioBufferView& buffer);
    quint32 resample(qint16* out, quint32 capacity);

    AudioFormat m_input;
    AudioFormat m_output;
    bool m_passThrough = false;
    bool m_resampling = false;
    double m_step = 1; // input samples per output sample
    int m_halfTaps = 0;
    int m_phases = 0;
    std::vector<float> m_kernel; // m_phases rows of 2 × m_halfTaps taps
    std::vector<float> m_history; // mono input not yet fully used
    double m_position = 0; // next output's place in m_history
    std::vector<qint16> m_pending; // converted output that did not fit
};

} // namespace lumavert
