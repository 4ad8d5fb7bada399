#include "app/transcribe/VoiceMessagePanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace lumavert::VoiceMessagePanelPlacement {

QRectF areaUnder(const std::vector<Screen>& screens, QPointF pointer,
    const std::optional<QRectF>& primaryAvailable)
{
    for (const Screen& screen : screens) {
        // Edges count as inside, as the pointer can rest on a screen's last column.
        const QRectF& frame = screen.frame;
        if (pointer.x() >= frame.left() && pointer.x() <= frame.right()
            && pointer.y() >= frame.top() && pointer.y() <= frame.bottom())
            return screen.available;
    }
    return primaryAvailable.value_or(fallbackArea);
}

double cardHeight(double contentHeight, const QRectF& area)
{
    return std::min(ceiling * area.height(), std::max(leastCardHeight, contentHeight));
}

Result place(double contentHeight, const QRectF& area)
{
    const double height = cardHeight(contentHeight, area);
    const QRectF card(
        area.center().x() - cardWidth / 2, area.bottom() - bottomGap - height, cardWidth, height);
    return { card, card.adjusted(-margin, -margin, margin, margin) };
}

std::optional<double> contentHeight(double scrollHeight, double footerHeight, double current)
{
    const double total = scrollHeight + footerHeight + headerHeight;
    if (std::abs(total - current) <= 1)
        return std::nullopt;
    return total;
}

} // namespace lumavert::VoiceMessagePanelPlacement
