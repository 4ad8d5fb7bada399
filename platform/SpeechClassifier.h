#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumavert {

// Classifies the sounds of a recording in short overlapping windows (0.975 s, half
// overlapping) and reports, per window, how sure it is that people speak.
class SpeechClassifier
{
public:
    // The recordings it is given: mono, 16-bit.
    static constexpr int sampleRate = 16000;

    virtual ~SpeechClassifier() = default;

    // One entry per classified window: the "speech" confidence from 0 to 1, or none when the
    // window holds no speech class. Nothing when the audio cannot be analysed. Blocks; any
    // thread.
    virtual std::optional<std::vector<std::optional<double>>> speechWindows(
        std::span<const qint16> samples) const = 0;

    // The process's classifier; until one is installed, one that can analyse nothing.
    static std::shared_ptr<SpeechClassifier> current();
    static void install(std::shared_ptr<SpeechClassifier> classifier);
};

} // namespace lumavert
