#pragma once

#include "app/pill/PillModel.h"
#include "app/pill/PillPlacement.h"
#include "app/pill/PillWindow.h"
#include "platform/Workspace.h"

#include <QObject>

#include <functional>
#include <memory>

namespace lumavert {

class DictationCoordinator;

// Owns the pill: its one model and the window that shows it at the bottom centre of the screen
// the user works on. The dictation controller writes the model and calls reposition(); the
// window is made once and kept; each move into an active state starts its view afresh.
class PillHUDController : public QObject
{
    Q_OBJECT

public:
    // Fills a new window with the pill's view over the model; given a filled window again (on
    // each move into an active state), starts its view afresh.
    using ContentFactory = std::function<void(PillWindow& window, PillModel& model)>;
    // The screens and the mouse, read when the pill is placed.
    using DesktopReader = std::function<PillPlacement::Desktop()>;

    explicit PillHUDController(
        std::shared_ptr<Workspace> workspace = Workspace::current(), QObject* parent = nullptr);
    ~PillHUDController() override;

    PillModel& model() { return m_model; }
    PillWindow* panel() const { return m_panel.get(); }

    // Moves the window to the bottom centre of the front window's screen (else the mouse's,
    // else the primary one); with no screen at all it stays where it is.
    void reposition();
    // Puts the window on screen, without taking the focus. From then on it is mapped in every
    // state but hidden: an unmapped window is the only one a desktop without a compositor
    // does not paint as a dark box, and the only one that cannot catch a click. The window
    // made before is filled here, when it was not yet.
    void orderFront();
    bool isOrderedFront() const { return m_orderedFront; }
    // A dictation began (its microphone just started): a pill on screen and not active yet
    // turns to listening and draws that frame before returning, ahead of the cue, the media
    // pause and the rest of the start. The dictation controller writes the same state after.
    void dictationStarting();
    // Hears the dictation's state itself, ahead of the other listeners connected after it.
    void followDictation(DictationCoordinator& coordinator);
    // Builds a window around the model; it neither places nor shows it.
    std::unique_ptr<PillWindow> makePanel();

    // Also fills the window that exists already once it is ordered front, so the pill shows
    // from the start without its view being built before then.
    void setContentFactory(ContentFactory factory);
    void setDesktopReader(DesktopReader reader) { m_desktopReader = std::move(reader); }

    // The screens as Qt reports them, with window frames in the same units.
    static PillPlacement::Desktop qtDesktop();

private:
    void stateDidChange();
    void frameSwapped();
    void followVisibility();
    void drawNow();
    void fillPanel();
    void refillPanel();

    std::shared_ptr<Workspace> m_workspace;
    PillModel m_model;
    std::unique_ptr<PillWindow> m_panel;
    // Whether m_panel was made with a content factory.
    bool m_panelFilled = false;
    // Whether the last state seen was an active one.
    bool m_wasActive = false;
    bool m_markFrame = false;
    bool m_orderedFront = false;
    ContentFactory m_contentFactory;
    DesktopReader m_desktopReader = &PillHUDController::qtDesktop;
};

} // namespace lumavert
