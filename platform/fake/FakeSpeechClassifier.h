#pragma once

#include "platform/SpeechClassifier.h"

#include <map>

namespace lumavert {

// Answers per file what the test set; other files cannot be analysed.
class FakeSpeechClassifier final : public SpeechClassifier
{
public:
    std::optional<std::vector<std::optional<double>>> speechWindows(
        const QString& path) const override
    {
        const auto found = windows.find(path);
        if (found == windows.end())
            return std::nullopt;
        return found->second;
    }

    std::map<QString, std::vector<std::optional<double>>> windows;
};

} // namespace lumavert
