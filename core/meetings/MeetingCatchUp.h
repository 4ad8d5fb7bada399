#pragma once

#include "core/meetings/Meeting.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// What the person missed in the last minutes of a recording: the stretch and the request.
namespace MeetingCatchUp {

struct Window
{
    double lower = 0;
    double upper = 0;
    bool operator==(const Window&) const = default;
};

// Back to the previous catch-up (`since`), but at least 180 s and at most 600 s, clamped at 0.
Window window(std::optional<double> since, double now);
// The request over the segments that start in the window (a second of slack before it); none
// when nothing was said there.
std::optional<QString> prompt(const std::vector<Meeting::Segment>& segments,
    const std::optional<QString>& language, const Window& window);

} // namespace MeetingCatchUp
} // namespace lumavert
