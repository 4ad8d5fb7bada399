#pragma once

#include "app/ask/ReferenceHighlight.h"

#include <QColor>
#include <QPainterPath>
#include <QWindow>

#include <memory>
#include <vector>

namespace lumavert {

class ReferenceMarkWindow;

// The marks as windows of their own above every other: override-redirect, never focused, and
// with an empty input shape, so every click goes to the window below. Without a compositor a
// window cannot be see-through, so each mark is shaped to its outline alone.
class ReferenceMarks final : public ReferenceHighlight::Marks
{
public:
    // Around the marked text.
    static constexpr double marginX = 4;
    static constexpr double marginY = 3;
    static constexpr double radius = 5;
    static constexpr double border = 1.5;
    static constexpr int fadeInMs = 250;
    static constexpr int settleMs = 400;
    static constexpr int fadeOutMs = 200;
    static constexpr double unsettledScale = 1.06;

    ReferenceMarks();
    ~ReferenceMarks() override;

    void show(const std::vector<QRectF>& rectangles) override;
    void clear() override;

    // The mark's window around a marked rectangle.
    static QRectF frameFor(const QRectF& rectangle);
    // The outline of a mark of `size`, scaled about its centre.
    static QPainterPath outline(const QSizeF& size, double scale);
    // The window frames of the marks on screen, and their windows.
    std::vector<QRect> frames() const;
    std::vector<QWindow*> windows() const;

private:
    std::vector<std::unique_ptr<ReferenceMarkWindow>> m_windows;
};

} // namespace lumavert
