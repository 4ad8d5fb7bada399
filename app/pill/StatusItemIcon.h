#pragma once

#include <QColor>
#include <QImage>

#include <optional>
#include <vector>

namespace lumavert::StatusItemIcon {

// The 18 x 18 status icon, painted in one colour (the panel's foreground) at `scale` device
// pixels per point.
struct Look
{
    std::vector<double> bars;
    double opacity = 1;
    bool dot = false;
    // The still mark shows the brand mark when there is one, the bars otherwise.
    bool still = false;
};

inline const std::vector<double> stillBars { 0.3, 0.6, 1.0, 0.6, 0.3 };

// The still mark: half opacity while paused; the dot only for attention when not paused.
Look still(bool paused, bool attention);
// Level bars while listening, swaying with the frame.
Look listening(float level, qint64 frame);
// A wave travelling left to right while processing.
Look processing(qint64 frame);

// The bar's height in points for a value.
double barHeight(double value);
// `brand` is the brand mark as a one-colour template (only its alpha counts).
QImage draw(const Look& look, const QColor& ink, int scale,
    const std::optional<QImage>& brand = std::nullopt);

} // namespace lumavert::StatusItemIcon
