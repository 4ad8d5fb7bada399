#pragma once

#include <QString>

#include <optional>

namespace lumavert {

struct TranscriptionResult
{
    QString rawTranscript;
    QString cleanedTranscript;
    QString modelID;
    std::optional<QString> intent;

    bool operator==(const TranscriptionResult&) const = default;
};

} // namespace lumavert
