#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace lumavert {

// Heights measured inside the panel view on their way up to the panel: where several views
// report in one pass the larger wins; with none reported the height is 0.
struct VoiceHeightKey
{
    static constexpr double defaultValue = 0;
    static double reduce(double value, double next) { return next >= value ? next : value; }
};
struct VoiceFooterHeightKey : VoiceHeightKey
{
};

namespace VoiceMessagePanelPlacement {

inline constexpr double cardWidth = 540;
inline constexpr double leastCardHeight = 180;
inline constexpr double ceiling = 0.7;
inline constexpr double bottomGap = 64;
// The clear band around the card where the view draws the card's shadow.
inline constexpr double margin = 30;
// What the header takes above the list and the footer.
inline constexpr double headerHeight = 52;
inline constexpr QRectF fallbackArea { 0, 0, 1440, 900 };

struct Screen
{
    QRectF frame;
    QRectF available;
};

// The available area of the first screen holding `pointer`, else of the primary screen, else
// the fallback.
QRectF areaUnder(const std::vector<Screen>& screens, QPointF pointer,
    const std::optional<QRectF>& primaryAvailable);

// The card's height for content asking for `contentHeight`: at least 180, at most 70 % of the
// area's height, the ceiling winning on a low area.
double cardHeight(double contentHeight, const QRectF& area);

struct Result
{
    // In the desktop's coordinates, origin top left, y growing downwards.
    QRectF card;
    QRectF window;
    bool operator==(const Result&) const = default;
};

// Centred at the bottom of the area, 64 above its bottom edge, the window the card grown by the
// margin on every side.
Result place(double contentHeight, const QRectF& area);

// The height the panel asks for from its measured list and footer; none when it differs from
// `current` by a point or less, so a settling measurement does not resize the window.
std::optional<double> contentHeight(double scrollHeight, double footerHeight, double current);

} // namespace VoiceMessagePanelPlacement

} // namespace lumavert
