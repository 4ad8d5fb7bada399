#pragma once

#include <QImage>
#include <QPointF>
#include <QRasterWindow>
#include <QRectF>

#include <optional>

class QPainter;

namespace lumavert {

// One screen's overlay of a text-lens run: an override-redirect window over the whole screen
// that shows the screen as it was when the lens opened, dimmed, and turns a drag into a box.
// It draws the frozen picture itself because an X server without a compositor shows
// translucent windows black.
class LensOverlayWindow : public QRasterWindow
{
    Q_OBJECT

public:
    static inline const QString hintText
        = QStringLiteral("Drag around the text to read  ·  Esc to cancel");
    static inline const QString accessibleLabel
        = QStringLiteral("Drag around the text to read. Press Escape to cancel.");

    // `background`: the screen's picture, or a null image where the screen could not be read
    // (then the dimming alone is drawn, which needs a compositor to look right).
    LensOverlayWindow(QScreen* screen, QImage background, bool showsHint);

    bool showsHint() const { return m_showsHint; }
    // Takes the keyboard while the window is mapped, so that Escape reaches it.
    void setKeyboardOwner(bool owner);

    // The overlay's drawing, with the drag in window coordinates.
    static void paint(QPainter& painter, const QSize& size, const QImage& background,
        std::optional<QPointF> start, std::optional<QPointF> current, bool showsHint);

signals:
    // The box in desktop coordinates, or none for cancel.
    void finished(std::optional<QRectF> box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void report(std::optional<QRectF> box);

    QImage m_background;
    const bool m_showsHint;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    bool m_keyboardOwner = false;
    bool m_grabbed = false;
};

} // namespace lumavert
