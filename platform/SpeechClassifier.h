#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Classifies the sounds of an audio file in short overlapping windows (0.975 s, half
// overlapping) and reports, per window, how sure it is that people speak.
class SpeechClassifier
{
public:
    virtual ~SpeechClassifier() = default;

    // One entry per classified window: the "speech" confidence from 0 to 1, or none when the
    // window holds no speech class. Nothing when the file cannot be analysed. Blocks; any
    // thread.
    virtual std::optional<std::vector<std::optional<double>>> speechWindows(
        const QString& path) const = 0;

    // The process's classifier; until one is installed, one that can analyse nothing.
    static std::shared_ptr<SpeechClassifier> current();
    static void install(std::shared_ptr<SpeechClassifier> classifier);
};

} // namespace lumavert
