#pragma once

#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/VoiceMessagePanelPlacement.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QWindow;

namespace lumavert {

class AskPanelWindow;
class PanelEngine;
class VoiceMessagePanelModel;

// The floating window of the voice-message panel: frameless, above every window on every
// desktop, out of the taskbar, shown without taking the focus from the chat the notes came from.
// Made ahead by prepare() or on the first showing, and kept: hiding only orders it out, so the
// view keeps its state.
// It sits at the bottom centre of the screen under the pointer, as tall as its content asks.
class VoiceMessagePanelController final : public QObject, public VoiceMessageController::Panel
{
    Q_OBJECT
    // The card's height the view draws; the window adds the margin on every side.
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY cardHeightChanged)
    // The clear band for the card's shadow: only where a compositor shows clear pixels.
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    // Where the panel goes: the screens and the pointer.
    class Desktop
    {
    public:
        virtual ~Desktop() = default;
        virtual std::vector<VoiceMessagePanelPlacement::Screen> screens() const = 0;
        virtual QPointF pointer() const = 0;
        virtual std::optional<QRectF> primaryArea() const = 0;
        virtual bool composited() const = 0;
        // The frames of our other floating windows on screen, which the panel keeps clear of.
        virtual std::vector<QRectF> takenBesides(const QWindow* /*panel*/) const { return {}; }
        // Qt's screens and cursor, and whether a compositing manager runs.
        static std::unique_ptr<Desktop> live();
    };

    VoiceMessagePanelController(
        VoiceMessagePanelModel& model, std::unique_ptr<Desktop> desktop, QObject* parent = nullptr);
    ~VoiceMessagePanelController() override;

    // The engine the view loads in, shared with the other panels; it must outlive this
    // controller. Before the view is compiled; none: an engine of the panel's own.
    void useEngine(PanelEngine* engine) { m_engine = engine; }
    // Compiles the view and keeps it, so that the first showing only makes it: at a quiet moment.
    void compileView();
    // Makes the window, its platform window and its view, hidden, when not made yet, so that the
    // first showing makes nothing: at a quiet moment.
    void prepare();

    // Makes the window on first use, places it and brings it to the front, leaving the focus
    // where it is.
    void show() override;
    // Sizes and positions the window from the content height and the screen under the pointer;
    // nothing while there is no window.
    void place();
    void orderOut() override;
    // Lets the window take the focus and asks for it: a click into the reply field, a spoken
    // reply starting.
    void makeKey() override;
    bool isVisible() const override;
    // Null until prepared or first shown.
    QWindow* panel() const;
    QQuickItem* view() const;

    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double height);
    double cardHeight() const { return m_cardHeight; }
    double margin() const;

    // While the panel is on screen an unmodified Escape closes it, wherever the focus is.
    bool claimsEscape() const { return m_claimsEscape; }
    void escapePressed();

signals:
    void cardHeightChanged();
    void escapeClaimChanged(bool claimed);
    // Before every showing.
    void aboutToShow();

private:
    bool makePanel();
    QQmlEngine& viewEngine();
    void reportHeights(double scrollHeight, double footerHeight);
    void claimEscape(bool claimed);

    VoiceMessagePanelModel& m_model;
    std::unique_ptr<Desktop> m_desktop;
    const bool m_composited;
    PanelEngine* m_engine = nullptr;
    std::unique_ptr<PanelEngine> m_ownEngine;
    std::unique_ptr<QQmlComponent> m_component;
    QPointer<AskPanelWindow> m_window;
    QPointer<QQuickItem> m_view;
    double m_contentHeight = 220;
    double m_cardHeight = 180;
    bool m_claimsEscape = false;
};

} // namespace lumavert
