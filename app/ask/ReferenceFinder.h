#pragma once

#include "app/ask/ReferenceHighlight.h"

#include <chrono>

namespace lumavert {

// Looks for a referenced text element by element in the focused window of an application
// (the installed window tree and text geometry), depth first from the window, and gives the
// lines where it first stands. A walk that reaches its element or time bound gives nothing, so
// the model's box is used instead.
class ReferenceFinder final : public ReferenceHighlight::Finder
{
public:
    static constexpr int elementLimit = 4000;
    static constexpr std::chrono::milliseconds timeLimit { 400 };
    static constexpr std::chrono::milliseconds callTimeout { 50 };
    static constexpr int lineLimit = 200;

    std::vector<QRectF> find(
        const QString& text, qint32 pid, const QList<QRectF>& screens) override;
};

} // namespace lumavert
