#include "app/context/PanelPlaceKeeper.h"

#include "platform/Workspace.h"

namespace lumavert {

PanelPlaceKeeper::PanelPlaceKeeper(QWindow* window, std::shared_ptr<Workspace> workspace)
    : QObject(window)
    , m_window(window)
    , m_workspace(std::move(workspace))
{
    connect(window, &QWindow::xChanged, this, &PanelPlaceKeeper::moved);
    connect(window, &QWindow::yChanged, this, &PanelPlaceKeeper::moved);
}

void PanelPlaceKeeper::hold(const QPoint& place)
{
    m_place = place;
    m_holds = true;
    m_requests = 0;
}

void PanelPlaceKeeper::moved()
{
    // A desktop that keeps moving it wins.
    if (!m_holds || !m_window || !m_window->isVisible() || m_window->position() == m_place
        || m_requests >= mostRequests || !m_workspace)
        return;
    ++m_requests;
    m_workspace->placeOwnWindow(m_window->title(), m_place);
}

} // namespace lumavert
