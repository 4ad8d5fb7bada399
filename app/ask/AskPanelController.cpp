#include "app/ask/AskPanelController.h"

#include "app/ask/AskController.h"

#include <QGuiApplication>
#include <QTimer>

#include <cmath>

namespace lumavert {

AskPanelController::AskPanelController(std::unique_ptr<AskPanelSurfaceMaker> maker, Clock& clock,
    std::shared_ptr<DesktopAppearance> desktop, QObject* parent)
    : QObject(parent)
    , m_maker(std::move(maker))
    , m_clock(clock)
    , m_motion(new AskPanelMotion(std::move(desktop), this))
{
}

AskPanelController::~AskPanelController()
{
    m_lifetime.cancel();
    if (m_closing)
        m_closing->cancel();
    QObject::disconnect(m_activation);
    if (m_ask)
        m_ask->setPanel(nullptr);
}

void AskPanelController::setConversation(AskController* ask)
{
    m_ask = ask;
}

AskController* AskPanelController::conversation() const
{
    return m_ask;
}

bool AskPanelController::isVisible() const
{
    return m_surface && m_surface->isVisible();
}

void AskPanelController::build()
{
    if (!m_surface && m_maker)
        m_surface = m_maker->make();
}

void AskPanelController::claimEscape(bool claimed)
{
    if (m_ask)
        m_ask->claimEscape(claimed);
}

void AskPanelController::show()
{
    build();
    if (!m_surface)
        return;
    // A show during a hide's closing motion takes the panel back: the order-out and reset
    // that hide left pending would otherwise take the new conversation down with it.
    const bool closing = m_closing.has_value();
    if (m_closing) {
        m_closing->cancel();
        m_closing.reset();
    }
    const bool wasVisible = m_surface->isVisible();
    claimEscape(true);
    place(false);
    if (wasVisible && !closing) {
        m_surface->orderFront();
        return;
    }
    // The first frame shows the card closed; the open motion starts on the next turn. A card
    // still closing opens again from where it is.
    if (!closing)
        m_motion->setClosedNow();
    m_surface->orderFront();
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_closing)
            m_motion->open();
    });
}

void AskPanelController::hide()
{
    emit hiding();
    claimEscape(false);
    if (!isVisible()) {
        setHost(nullptr);
        if (m_ask)
            m_ask->reset();
        return;
    }
    setHost(nullptr);
    m_motion->close();
    if (m_closing)
        m_closing->cancel();
    m_closing = CancelToken();
    closeLater(QPointer(this), *m_closing);
}

QCoro::Task<> AskPanelController::closeLater(QPointer<AskPanelController> self, CancelToken token)
{
    Clock& clock = self->m_clock;
    const CancelToken lifetime = self->m_lifetime;
    if (!co_await clock.sleep(orderOutDelay, token) || !self || lifetime.isCancelled())
        co_return;
    self->m_closing.reset();
    if (self->m_surface) {
        self->m_surface->orderOut();
        self->m_surface->release();
    }
    if (self->m_ask)
        self->m_ask->reset();
    emit self->closed();
}

void AskPanelController::orderOut()
{
    if (m_surface)
        m_surface->orderOut();
}

void AskPanelController::orderFront()
{
    if (m_surface)
        m_surface->orderFront();
}

void AskPanelController::attachToAppWindow()
{
    setHost(m_maker ? m_maker->appWindow() : nullptr);
}

void AskPanelController::detachFromHost()
{
    setHost(nullptr);
}

void AskPanelController::makeKey()
{
    if (m_surface)
        m_surface->makeKey();
}

bool AskPanelController::takesTyping() const
{
    return isVisible() && m_surface->fieldTakesTyping();
}

void AskPanelController::type(const QString& text)
{
    if (m_surface)
        m_surface->typeIntoField(text);
}

void AskPanelController::setHost(QWindow* host)
{
    if (host == m_host)
        return;
    if (m_host && m_maker)
        m_maker->dim(m_host, false);
    m_host = host;
    m_motion->setHosted(host != nullptr);
    if (host && m_maker)
        m_maker->dim(host, true);
    QObject::disconnect(m_activation);
    // A free panel stays over other applications; a hosted one goes and comes with this one.
    if (host && qGuiApp) {
        m_activation = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &AskPanelController::hostActivation);
    }
    if (isVisible())
        place(false);
}

void AskPanelController::hostActivation(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        if (m_host && m_motion->presented() && m_surface && !m_surface->isVisible()) {
            claimEscape(true);
            m_surface->orderFront();
        }
    } else if (isVisible()) {
        claimEscape(false);
        m_surface->orderOut();
    }
}

void AskPanelController::reportContentHeight(double height)
{
    if (std::abs(height - m_contentHeight) <= 1)
        return;
    m_contentHeight = height;
    place(true);
}

void AskPanelController::place(bool animated)
{
    if (!m_surface)
        return;
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    runPlacement(animated);
    m_placing = false;
    if (m_placeAgain) {
        m_placeAgain = false;
        place(animated);
    }
}

void AskPanelController::runPlacement(bool animated)
{
    ++m_placements;
    std::optional<QRectF> hostFrame;
    if (m_host && m_host->isVisible())
        hostFrame = QRectF(m_host->frameGeometry());
    const auto placed = AskPanelPlacement::place(
        m_contentHeight, m_surface->screenArea(), hostFrame, m_surface->margin());
    m_motion->setTarget(placed.card);
    if (animated && m_surface->isVisible() && !m_motion->readReduceMotion()) {
        if (placed.frame.height() >= m_surface->frame().height()) {
            // The window grows first, so the card's spring has room.
            m_surface->setFrame(placed.frame);
            m_motion->setCard(placed.card, 0.4, 0.9);
        } else {
            // The window shrinks after the card has; a later placement wins.
            m_motion->setCard(placed.card, 0.35, 0.95);
            settleLater(QPointer(this), placed.frame, placed.card, m_lifetime);
        }
        return;
    }
    m_surface->setFrame(placed.frame);
    m_motion->setCard(placed.card);
}

QCoro::Task<> AskPanelController::settleLater(
    QPointer<AskPanelController> self, QRectF frame, QSizeF planned, CancelToken token)
{
    Clock& clock = self->m_clock;
    if (!co_await clock.sleep(shrinkSettle, token) || !self)
        co_return;
    if (self->m_surface && self->m_motion->card() == planned)
        self->m_surface->setFrame(frame);
}

} // namespace lumavert
