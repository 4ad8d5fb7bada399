#pragma once

#include <QQuickWindow>

namespace lumavert {

// The floating writing-tools panel: frameless, above other windows, out of the taskbar, and
// taking the keyboard focus like any window (the selection was read before it showed). Escape
// asks to close it.
class WritingToolsPanelWindow : public QQuickWindow
{
    Q_OBJECT

public:
    // Overlay windows are told apart by this role.
    static inline const char* overlayRole = "ai.lumavert.overlay";

    explicit WritingToolsPanelWindow(QWindow* parent = nullptr);

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Names the window as an overlay, so the window manager and screen tools can tell it apart.
void markAsOverlay(QWindow& window);

} // namespace lumavert
