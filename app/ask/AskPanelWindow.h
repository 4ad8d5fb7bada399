#pragma once

#include <QQuickWindow>
#include <QRectF>

namespace lumavert {

// The Ask panel's window: frameless, above other windows on every desktop, out of the taskbar,
// and shown without taking the keyboard focus; it takes the focus only when asked (a click in
// its field, a request of the conversation). Where a compositor runs, the card sits inside a
// clear margin and only what is drawn takes clicks; without one every clear pixel would show
// black, so the window is the card's size and shaped to what is drawn.
class AskPanelWindow final : public QQuickWindow
{
    Q_OBJECT
    Q_PROPERTY(bool composited READ isComposited CONSTANT)
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    explicit AskPanelWindow(bool composited, QWindow* parent = nullptr);

    bool isComposited() const { return m_composited; }
    double margin() const;

    // The card as it is drawn now, in the window's coordinates, and its corner radius.
    Q_INVOKABLE void setDrawn(const QRectF& rect, double radius);
    // Lets the window manager give it the focus, and asks for it.
    void takeFocus();

protected:
    void showEvent(QShowEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    void applyHints();
    void applyShape();
    void setAcceptsFocus(bool accepts);

    const bool m_composited;
    QRectF m_drawn;
    double m_radius = 0;
    bool m_acceptsFocus = false;
    // Whether the shadow was refused again since the window was last shown.
    bool m_shadowRestated = false;
};

} // namespace lumavert
