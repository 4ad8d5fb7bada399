#include "app/ask/AskPanelPlacement.h"

#include <algorithm>

namespace lumavert::AskPanelPlacement {

Result place(
    double contentHeight, const QRectF& area, const std::optional<QRectF>& host, double margin)
{
    const QRectF within = area.isEmpty() ? fallbackArea : area;
    const double wanted = std::max(contentHeight, leastCardHeight);
    double cardHeight = 0;
    double centre = 0;
    double cardBottom = 0;
    // The ceiling after the floor: a host shorter than the floor gets a shorter card.
    if (host) {
        cardHeight = std::min(wanted, host->height() - hostedBottom - hostedTop);
        centre = host->center().x();
        cardBottom = host->bottom() - hostedBottom;
    } else {
        cardHeight = std::min(wanted, freeCeiling * within.height());
        centre = within.center().x();
        cardBottom = within.bottom() - freeBottom;
    }
    const double height = cardHeight + 2 * margin;
    const QRectF frame(centre - cardWidth / 2 - margin, cardBottom + margin - height,
        cardWidth + 2 * margin, height);
    return { frame, QSizeF(cardWidth, cardHeight) };
}

} // namespace lumavert::AskPanelPlacement
