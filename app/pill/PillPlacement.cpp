#include "app/pill/PillPlacement.h"

namespace lumavert::PillPlacement {
namespace {

// Half-open, as screens tile: a point on the shared edge belongs to the screen on its right.
bool contains(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width()
        && point.y() >= rect.top() && point.y() < rect.top() + rect.height();
}

std::optional<std::size_t> screenAt(const std::vector<Screen>& screens, QPointF point)
{
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (contains(screens[i].frame, point))
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::size_t> screenOfFrontmostWindow(std::optional<qint32> frontmostPid,
    const std::vector<Workspace::WindowInfo>& windows, const std::vector<Screen>& screens)
{
    if (!frontmostPid || screens.empty())
        return std::nullopt;
    for (const Workspace::WindowInfo& window : windows) {
        if (window.processIdentifier != *frontmostPid || window.layer != 0)
            continue;
        return screenAt(screens, window.frame.center());
    }
    return std::nullopt;
}

std::optional<std::size_t> chooseScreen(
    std::optional<std::size_t> frontWindowScreen, const Desktop& desktop)
{
    const bool primaryKnown = desktop.primary && *desktop.primary < desktop.screens.size();
    if (desktop.frontWindowUnplaced && primaryKnown)
        return desktop.primary;
    if (frontWindowScreen && *frontWindowScreen < desktop.screens.size())
        return frontWindowScreen;
    if (auto underMouse = screenAt(desktop.screens, desktop.mouse))
        return underMouse;
    if (primaryKnown)
        return desktop.primary;
    return std::nullopt;
}

QPointF panelOrigin(const QRectF& available, QSizeF panel)
{
    return { available.center().x() - panel.width() * 0.5,
        available.top() + available.height() - bottomMargin - panel.height() };
}

std::optional<QPointF> place(std::optional<qint32> frontmostPid,
    const std::vector<Workspace::WindowInfo>& windows, const Desktop& desktop, QSizeF panel)
{
    const auto screen
        = chooseScreen(screenOfFrontmostWindow(frontmostPid, windows, desktop.screens), desktop);
    if (!screen)
        return std::nullopt;
    return panelOrigin(desktop.screens[*screen].available, panel);
}

} // namespace lumavert::PillPlacement
