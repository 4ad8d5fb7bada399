#pragma once

#include <QQuickWindow>

namespace lumavert {

// The floating writing-tools panel: frameless, above other windows, out of the taskbar, and
// taking the keyboard focus like any window (the selection was read before it showed). Escape
// asks to close it.
// Where a compositor runs, the card sits inside a clear margin for its shadow, and only the card
// takes clicks: the margin lets them through to the window below. Without one every clear pixel
// would show black, so there is no margin and the window's shape is the card's rounded outline.
class WritingToolsPanelWindow : public QQuickWindow
{
    Q_OBJECT
    // Read by the view: whether clear pixels show what lies below, and the card's margin.
    Q_PROPERTY(bool composited READ isComposited CONSTANT)
    Q_PROPERTY(int cardMargin READ cardMargin CONSTANT)

public:
    // Overlay windows are told apart by this role.
    static inline const char* overlayRole = "ai.lumavert.overlay";
    static constexpr int shadowMargin = 30;
    static constexpr double cardRadius = 22;

    explicit WritingToolsPanelWindow(QWindow* parent = nullptr);

    bool isComposited() const { return m_composited; }
    int cardMargin() const { return m_composited ? shadowMargin : 0; }

    // Whether a compositing manager owns the screen's _NET_WM_CM_S selection. True where the
    // display is not X11: there the toolkit's own rules hold.
    static bool compositorRuns();

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyShape();

    const bool m_composited;
};

// Names the window as an overlay, so the window manager and screen tools can tell it apart.
void markAsOverlay(QWindow& window);

} // namespace lumavert
