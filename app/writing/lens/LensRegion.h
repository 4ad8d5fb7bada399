#pragma once

#include "platform/TextRecognizer.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// The geometry of a text-lens run, in desktop coordinates (logical pixels, origin at the top
// left of the virtual desktop, y downwards).
namespace LensRegion {

// Boxes narrower or shorter than this are no box: a click, or a slip of the hand.
inline constexpr double minimumSide = 8;
// A screen picture is taken at the screen's own scale, never below this many pixels per point:
// small print reads better when enlarged.
inline constexpr double minimumScale = 2;
// The longest side of a picture kept for a second reading.
inline constexpr int longestStoredSide = 2000;

// The box between where a drag began and where it is now; none when either side is below the
// minimum or the drag never began.
std::optional<QRectF> dragBox(std::optional<QPointF> start, QPointF current);

// The screen to read a box from: the first that it touches and holds its centre, else the first
// it touches; none when it touches no screen.
std::optional<qsizetype> screenFor(const QRectF& box, const QList<QRect>& screens);

// The box clipped to its screen and made whole, outwards; none when too little remains.
std::optional<QRect> clippedBox(const QRectF& box, const QRect& screen);

double captureScale(double devicePixelRatio);
// A picture for the recognizer holds at most this many pixels: a whole full-HD screen at twice
// its scale. A larger box is pictured smaller, since the recognizer's time and memory grow
// with the pixels and a whole large screen would take minutes and hundreds of megabytes.
inline constexpr qint64 maximumPixels = qint64(1920) * 1080 * 4;
// The scale a box is pictured at: the capture scale, lowered until the picture fits the bound.
double recognitionScale(const QSizeF& box, double devicePixelRatio);

// The size a picture is stored at: unchanged up to the longest stored side, else scaled down
// to it, each side truncated.
QSize storedSize(const QSize& size);

// The instruction capsule of an overlay `width` wide, for a text of `textSize`: centred, its
// lower edge 120 points below the top.
QRectF hintCapsule(double width, const QSizeF& textSize);

// Recognised lines in the picture's pixels, in normalised top-left boxes for the layout.
QList<QRectF> normalisedBoxes(const QList<TextRecognizer::Line>& lines, const QSize& picture);

// Whether the user reads a right-to-left script of the Arabic family first among their
// languages: any preferred language that begins with "fa", "ar" or "ur".
bool prefersArabicScript(const QStringList& languages);

} // namespace LensRegion
} // namespace lumavert
