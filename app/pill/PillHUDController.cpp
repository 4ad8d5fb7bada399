#include "app/pill/PillHUDController.h"

#include "base/Log.h"
#include "core/dictation/DictationCoordinator.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace lumavert {

PillHUDController::PillHUDController(std::shared_ptr<Workspace> workspace, QObject* parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
{
    m_panel = makePanel();
    m_panelFilled = bool(m_contentFactory);
    reposition();
    connect(&m_model, &PillModel::stateChanged, this, &PillHUDController::stateDidChange);
}

PillHUDController::~PillHUDController() = default;

std::unique_ptr<PillWindow> PillHUDController::makePanel()
{
    auto window = std::make_unique<PillWindow>();
    connect(window.get(), &QQuickWindow::frameSwapped, this, &PillHUDController::frameSwapped);
    if (m_contentFactory)
        m_contentFactory(*window, m_model);
    return window;
}

void PillHUDController::setContentFactory(ContentFactory factory)
{
    m_contentFactory = std::move(factory);
    if (m_orderedFront)
        fillPanel();
}

void PillHUDController::fillPanel()
{
    // The window made before there was a factory would stay empty until the pill turns active.
    if (m_panel && !m_panelFilled && m_contentFactory) {
        m_contentFactory(*m_panel, m_model);
        m_panelFilled = true;
    }
}

void PillHUDController::refillPanel()
{
    if (!m_contentFactory)
        return;
    m_contentFactory(*m_panel, m_model);
    m_panelFilled = true;
}

PillPlacement::Desktop PillHUDController::qtDesktop()
{
    PillPlacement::Desktop desktop;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        desktop.screens.push_back({ screens[i]->geometry(), screens[i]->availableGeometry() });
        if (screens[i] == QGuiApplication::primaryScreen())
            desktop.primary = std::size_t(i);
    }
    desktop.mouse = QCursor::pos();
    return desktop;
}

void PillHUDController::reposition()
{
    if (!m_panel)
        return;
    PillPlacement::Desktop desktop = m_desktopReader();
    desktop.frontWindowUnplaced = m_workspace->frontmostWindowUnplaced();
    std::optional<qint32> frontmost;
    if (!desktop.frontWindowUnplaced)
        if (auto application = m_workspace->frontmostApplication())
            frontmost = application->processIdentifier;
    // Window frames come in device pixels, Qt's screens in device-independent ones.
    const double ratio = m_panel->devicePixelRatio() > 0 ? m_panel->devicePixelRatio() : 1;
    std::vector<Workspace::WindowInfo> windows = m_workspace->onScreenWindows();
    for (Workspace::WindowInfo& window : windows)
        window.frame = QRectF(window.frame.topLeft() / ratio, window.frame.size() / ratio);
    const auto origin = PillPlacement::place(frontmost, windows, desktop, QSizeF(m_panel->size()));
    if (origin)
        m_panel->setPosition(origin->toPoint());
}

void PillHUDController::orderFront()
{
    m_orderedFront = true;
    fillPanel();
    followVisibility();
}

void PillHUDController::dictationStarting()
{
    if (!m_orderedFront || !m_panel || m_model.isActive())
        return;
    reposition();
    m_model.setAction(std::nullopt);
    m_model.setState(PillState::listening(false));
    drawNow();
}

void PillHUDController::followDictation(DictationCoordinator& coordinator)
{
    connect(&coordinator, &DictationCoordinator::stateChanged, this, [this, &coordinator] {
        if (coordinator.state().kind() == DictationState::Kind::warming)
            dictationStarting();
    });
}

void PillHUDController::drawNow()
{
    // The window's own update would wait for a timer tick, behind the rest of the start.
    if (!m_panel->isExposed())
        return;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_panel.get(), &request);
}

void PillHUDController::followVisibility()
{
    if (!m_orderedFront || !m_panel)
        return;
    const bool shown = m_model.kind() != PillState::Kind::hidden;
    if (shown && !m_panel->isVisible())
        m_panel->showWithoutActivating();
    else if (!shown && m_panel->isVisible())
        m_panel->hide();
}

void PillHUDController::stateDidChange()
{
    const bool active = m_model.state().isActive();
    // Once per move from a result or resting state into an active one, and only when shown, the
    // factory gets the window again to start the view afresh. A window made anew would wait for
    // the window manager's map and a first draw after it, where a shown one draws within a frame.
    if (active && !m_wasActive && m_panel && m_panel->isVisible()) {
        refillPanel();
        // What a person sees of a key-down is the first frame after it: marked for the bench.
        m_markFrame = true;
    }
    m_wasActive = active;
    followVisibility();
}

void PillHUDController::frameSwapped()
{
    if (!std::exchange(m_markFrame, false))
        return;
    qCInfo(Log::ui(), "pill: first frame since turning active");
}

} // namespace lumavert
