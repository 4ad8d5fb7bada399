#pragma once

#include "core/meetings/Meeting.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// A transcript made elsewhere (SRT, WebVTT, timestamped text, Markdown or plain text) as the
// system's own segments and an estimated duration. Pure; never fails.
namespace TranscriptImport {

struct Result
{
    std::vector<Meeting::Segment> segments;
    double duration = 0;
    bool operator==(const Result&) const = default;
};

// `extension` without the dot, any case.
Result parse(const QString& text, const QString& extension);

// "1:02:03,5" or "2:05" in seconds.
std::optional<double> parseTime(const QString& text);

} // namespace TranscriptImport
} // namespace lumavert
