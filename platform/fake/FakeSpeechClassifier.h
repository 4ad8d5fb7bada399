#pragma once

#include "platform/SpeechClassifier.h"

#include <mutex>

namespace lumavert {

// Answers what the test set, and keeps how many samples each call was given.
class FakeSpeechClassifier final : public SpeechClassifier
{
public:
    std::optional<std::vector<std::optional<double>>> speechWindows(
        std::span<const qint16> samples) const override
    {
        std::lock_guard lock(m_mutex);
        heard.push_back(samples.size());
        return windows;
    }

    std::optional<std::vector<std::optional<double>>> windows;
    mutable std::vector<std::size_t> heard;

private:
    mutable std::mutex m_mutex;
};

} // namespace lumavert
