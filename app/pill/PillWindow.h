#pragma once

#include <QQuickWindow>
#include <QRectF>

#include <vector>

namespace lumavert {

// The pill's floating window: frameless, above other windows and on every workspace, out of
// the taskbar and pager, and never given the keyboard focus, so a dictation keeps landing in
// the window the user was typing in. Clicks reach it only inside its input region (what the
// pill draws); everywhere else they fall through to the windows below.
class PillWindow : public QQuickWindow
{
    Q_OBJECT
    // In window coordinates; empty means the window takes no input at all (a window that takes
    // the keyboard on a click takes clicks everywhere then).
    Q_PROPERTY(QRectF inputRect READ inputRect WRITE setInputRect NOTIFY inputRectChanged)
    // Whether a compositor blends the window's clear pixels; read by the views, which then
    // draw nothing half-clear.
    Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)

public:
    // Overlay windows are told apart by this role.
    static inline const char* overlayRole = "ai.lumavert.overlay";

    // One piece the pill draws, in window coordinates, with the radius of its corners.
    struct Shape
    {
        QRectF rect;
        double radius = 0;
        bool operator==(const Shape&) const = default;
    };

    // Whether the window ever takes the keyboard: a panel one types into (the notepad) takes
    // it when clicked, and is still shown without it.
    enum class Input { never, onClick };

    explicit PillWindow(QWindow* parent = nullptr, Input input = Input::never);

    Input input() const { return m_input; }

    QRectF inputRect() const { return m_inputRect; }
    void setInputRect(const QRectF& rect);

    // Shows the window above the others without activating it.
    void showWithoutActivating();
    // The window's one size, for a window that shows something other than the pill.
    void setPanelSize(QSize size);

    // Where no compositor blends the clear pixels with what lies below, X paints them black:
    // the window is then cut to the pieces the pill draws. Where one does, the window is cut to
    // them with their soft edge around, so a compositor that shadows every window shadows only
    // that, not the whole clear box.
    void setDrawnShapes(std::vector<Shape> shapes);
    const std::vector<Shape>& drawnShapes() const { return m_shapes; }
    // The pixel rows that make up the shapes, in device pixels: what the window is cut to.
    static std::vector<QRect> outline(const std::vector<Shape>& shapes, double ratio);
    // How far past its pieces the pill's glow and shadow reach where a compositor blends them.
    static constexpr double softEdge = 28;
    static std::vector<Shape> grown(std::vector<Shape> shapes, double by);

    bool composited() const { return m_composited; }

signals:
    void inputRectChanged();
    void compositedChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    void applyWindowHints();
    void applyInputRegion();
    void applyOutline();

    Input m_input = Input::never;
    QRectF m_inputRect;
    std::vector<Shape> m_shapes;
    bool m_shapesGiven = false;
    // Whether a compositor ran when the window was last shown.
    bool m_composited = true;
    // Whether the shadow was refused again since the window was last shown.
    bool m_shadowRestated = false;
};

} // namespace lumavert
