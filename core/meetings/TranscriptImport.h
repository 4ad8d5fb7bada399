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

// The largest import read, in bytes; a longer text gives an empty result.
constexpr qint64 maxBytes = 50LL * 1024 * 1024;

// `extension` without the dot, any case.
Result parse(const QString& text, const QString& extension);

// The file's text as UTF-8; nothing for a file that cannot be read, is not a regular file or
// is larger than `maxBytes`.
std::optional<QString> readFile(const QString& path);

// "1:02:03,5" or "2:05" in seconds.
std::optional<double> parseTime(const QString& text);

} // namespace TranscriptImport
} // namespace lumavert
