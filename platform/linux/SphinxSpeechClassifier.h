#pragma once

#include "platform/LazyLibrary.h"
#include "platform/SpeechClassifier.h"

#include <memory>
#include <mutex>

namespace lumavert {

// A stand-in for a sound classifier, from the speech front end that pocketsphinx loads with it
// (sphinxbase): its voice-activity detector, which follows the noise floor so that a steady
// hum or tone soon stops counting, and its YIN pitch tracker. People speaking glide in pitch
// from one syllable to the next; a tone holds its pitch, a melody holds each note and jumps
// between them, and noise has none. A window's confidence is the share of its active, voiced
// 10 ms frames whose pitch moved smoothly, full at some 15 % of the window. Whispering has
// no pitch and scores low. Needs no speech model; without the library it analyses nothing.
class SphinxSpeechClassifier final : public SpeechClassifier
{
public:
    // `library`: the file name to open; null for the one the build was made against.
    explicit SphinxSpeechClassifier(const char* library = nullptr);
    ~SphinxSpeechClassifier() override;

    std::optional<std::vector<std::optional<double>>> speechWindows(
        std::span<const qint16> samples) const override;

    struct Api;

private:
    const Api* api() const;

    mutable LazyLibrary m_library;
    mutable std::once_flag m_resolved;
    mutable std::unique_ptr<Api> m_api;
};

} // namespace lumavert
