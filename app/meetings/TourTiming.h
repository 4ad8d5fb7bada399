#pragma once

#include "app/styles/TourScript.h"
#include "core/meetings/CaptionMerger.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace lumavert {

// The arithmetic of the guided meetings tour: what the demo call shows at a time, when its
// steps end, and where its windows and ring go.
namespace TourTiming {

struct Captions
{
    // The newest started line; none before the first line starts.
    std::optional<CaptionMerger::Line> current;
    // At most the last 30 started lines, each shown word by word as it is spoken.
    std::vector<CaptionMerger::Line> lines;
    bool operator==(const Captions&) const = default;
};
Captions captionsAt(const TourScript& script, double seconds);
// An average power in decibels as a level from 0 to 1; 0 for what is not a number.
float levelOfPower(float decibels);
// The end of the last line; 0 without lines.
double lastLineEnd(const TourScript& script);
bool callOver(const TourScript& script, double seconds);
// The listening step lasts until the fourth line (or the last of fewer) has ended, plus 0.4 s.
double listeningEnd(const TourScript& script);
// The call's clock once it has ended stops at the script's length.
double clockSeconds(const TourScript& script, double elapsed, bool callEnded);

// The ring's window around a target: the target clipped to its window's frame inset by 10,
// grown by 8 on every side and widened to whole points; none when nothing of it is left.
std::optional<QRectF> ringFrame(const QRectF& target, const std::optional<QRectF>& windowFrame);
// The demo call window in a screen's free area, leaving room for the notepad on the right and
// the cards and island below.
QRectF callFrame(const QRectF& visible);

} // namespace TourTiming
} // namespace lumavert
