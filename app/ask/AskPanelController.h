#pragma once

#include "app/ask/AskPanel.h"
#include "app/ask/AskPanelMotion.h"
#include "app/ask/AskPanelPlacement.h"
#include "app/ask/AskPanelSurface.h"
#include "app/dictation/InAppTextField.h"
#include "base/CancelToken.h"
#include "platform/Clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

class AskController;

// The window side of the Ask panel: puts the card on screen and takes it off with its motion,
// places and sizes it at the bottom of the screen under the pointer (or of the window of this
// application that hosts it), claims the Escape key while it is up, and offers its follow-up
// field to dictation. Main thread.
class AskPanelController final : public QObject, public AskPanel, public InAppTextField
{
    Q_OBJECT
    Q_PROPERTY(AskPanelMotion* motion READ motion CONSTANT)

public:
    static constexpr std::chrono::milliseconds orderOutDelay { 320 };
    static constexpr std::chrono::milliseconds shrinkSettle { 350 };

    AskPanelController(std::unique_ptr<AskPanelSurfaceMaker> maker, Clock& clock,
        std::shared_ptr<DesktopAppearance> desktop, QObject* parent = nullptr);
    ~AskPanelController() override;

    // The conversation it shows; reset after a hide.
    void setConversation(AskController* ask);
    AskController* conversation() const;
    AskPanelMotion* motion() const { return m_motion; }
    AskPanelSurface* surface() const { return m_surface.get(); }

    // AskPanel.
    bool isVisible() const override;
    void show() override;
    void hide() override;
    void orderOut() override;
    void orderFront() override;
    void attachToAppWindow() override;
    void detachFromHost() override;
    void makeKey() override;

    // InAppTextField: the follow-up field while the user types in it.
    bool takesTyping() const override;
    void type(const QString& text) override;

    void setHost(QWindow* host);
    QWindow* host() const { return m_host; }
    double contentHeight() const { return m_contentHeight; }
    // The height the view's content asks for; a change of more than a point re-places the
    // panel with motion.
    void reportContentHeight(double height);
    void place(bool animated);
    // How many placements ran, for tests of the re-entry guard.
    int placements() const { return m_placements; }

signals:
    // At every hide, before its closing motion: what marks the screen for an answer goes now.
    void hiding();
    // After a hide's closing motion, when the window has gone.
    void closed();

private:
    void build();
    void claimEscape(bool claimed);
    void runPlacement(bool animated);
    void hostActivation(Qt::ApplicationState state);
    static QCoro::Task<> closeLater(QPointer<AskPanelController> self, CancelToken token);
    static QCoro::Task<> settleLater(
        QPointer<AskPanelController> self, QRectF frame, QSizeF planned, CancelToken token);

    std::unique_ptr<AskPanelSurfaceMaker> m_maker;
    Clock& m_clock;
    AskPanelMotion* m_motion;
    QPointer<AskController> m_ask;
    std::unique_ptr<AskPanelSurface> m_surface;
    double m_contentHeight = AskPanelMotion::startHeight;
    QPointer<QWindow> m_host;
    QMetaObject::Connection m_activation;
    bool m_placing = false;
    bool m_placeAgain = false;
    int m_placements = 0;
    // The order-out and reset a hide left pending; a show cancels it.
    std::optional<CancelToken> m_closing;
    // Ends the delayed steps with the controller.
    CancelToken m_lifetime;
};

} // namespace lumavert
