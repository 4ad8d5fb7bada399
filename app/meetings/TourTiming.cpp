#include "app/meetings/TourTiming.h"

#include "app/styles/TourAnchorReporter.h"

#include <algorithm>
#include <cmath>

namespace lumavert::TourTiming {
namespace {

constexpr qsizetype keptCaptions = 30;

double roundedHalfAway(double value)
{
    return std::round(value);
}

} // namespace

Captions captionsAt(const TourScript& script, double seconds)
{
    Captions result;
    for (const TourScript::Line& line : script.lines) {
        if (line.start > seconds)
            continue;
        const QStringList words = line.text.split(u' ', Qt::SkipEmptyParts);
        const double span = line.end - line.start;
        // A short line shows all its words over its first half second.
        const double progress
            = span >= 0.5 ? (seconds - line.start) / span : (seconds - line.start) * 2;
        const auto count = qsizetype(words.size());
        const qsizetype shown = std::min(count,
            std::max<qsizetype>(1, qsizetype(std::ceil(double(count) * std::min(progress, 1.0)))));
        CaptionMerger::Line caption;
        caption.speaker = script.speaker;
        caption.text = words.mid(0, shown).join(u' ');
        caption.start = line.start;
        caption.updated = std::min(line.end, seconds);
        result.lines.push_back(caption);
        result.current = caption;
    }
    if (qsizetype(result.lines.size()) > keptCaptions)
        result.lines.erase(result.lines.begin(), result.lines.end() - keptCaptions);
    return result;
}

float levelOfPower(float decibels)
{
    if (std::isnan(decibels))
        return 0;
    return std::clamp((decibels + 50.0f) / 40.0f, 0.0f, 1.0f);
}

double lastLineEnd(const TourScript& script)
{
    return script.lines.isEmpty() ? 0 : script.lines.last().end;
}

bool callOver(const TourScript& script, double seconds)
{
    return seconds > lastLineEnd(script);
}

double listeningEnd(const TourScript& script)
{
    if (script.lines.isEmpty())
        return 0.4;
    const qsizetype index = std::min<qsizetype>(script.lines.size(), 4) - 1;
    return script.lines.at(index).end + 0.4;
}

double clockSeconds(const TourScript& script, double elapsed, bool callEnded)
{
    return callEnded ? lastLineEnd(script) : elapsed;
}

std::optional<QRectF> ringFrame(const QRectF& target, const std::optional<QRectF>& windowFrame)
{
    const auto shown = tourHighlight(target, windowFrame);
    if (!shown || shown->width() <= 1)
        return std::nullopt;
    const QRectF grown = shown->adjusted(-8, -8, 8, 8);
    const double left = std::floor(grown.left());
    const double top = std::floor(grown.top());
    return QRectF(QPointF(left, top), QPointF(std::ceil(grown.right()), std::ceil(grown.bottom())));
}

QRectF callFrame(const QRectF& visible)
{
    const double side = std::clamp(roundedHalfAway(visible.width() * 0.3), 400.0, 520.0);
    // Screen coordinates here grow downwards: the free 250 points lie at the bottom.
    const QRectF area(
        visible.left(), visible.top() + 40, visible.width() - side, visible.height() - 290);
    const double width = std::min(760.0, area.width() - 120);
    const double height = std::min(roundedHalfAway(width * 0.62), area.height());
    QRectF frame(0, 0, width, height);
    frame.moveCenter(area.center());
    return frame;
}

} // namespace lumavert::TourTiming
