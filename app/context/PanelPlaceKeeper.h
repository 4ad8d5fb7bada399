#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace lumavert {

class Workspace;

// Keeps a panel where it was put on a desktop that moves windows itself (sway centres a
// floating window at every resize): a move it did not ask for is asked back through the
// workspace, a few times per place.
class PanelPlaceKeeper final : public QObject
{
    Q_OBJECT
public:
    static constexpr int mostRequests = 4;

    PanelPlaceKeeper(QWindow* window, std::shared_ptr<Workspace> workspace);

    // Where the window's top-left corner was just put.
    void hold(const QPoint& place);
    QPoint place() const { return m_place; }

private:
    void moved();

    QPointer<QWindow> m_window;
    std::shared_ptr<Workspace> m_workspace;
    QPoint m_place;
    bool m_holds = false;
    int m_requests = 0;
};

} // namespace lumavert
