#pragma once

#include <QPoint>
#include <QRasterWindow>
#include <QRect>
#include <QString>

class QPainter;

namespace lumavert {

// The small capsule shown over the box while its text is read: how far the reading has come,
// and that Escape stops it where the desktop lets Escape be bound. It takes neither the focus nor
// clicks, and paints no translucent pixel (its rounded ends are cut by the window's shape), so it
// looks the same with and without a compositor.
class LensProgressWindow : public QRasterWindow
{
    Q_OBJECT

public:
    static inline const QString readingText = QStringLiteral("Reading the text\u2026");
    static inline const QString stopText = QStringLiteral("Esc to stop");

    // Centred on `centre`, kept inside `screen` (desktop coordinates).
    LensProgressWindow(QPoint centre, QRect screen, bool stoppable = true);

    int percent() const { return m_percent; }
    void setPercent(int percent);
    // What the capsule says now.
    QString text() const { return textFor(m_percent, m_stoppable); }

    static QString textFor(int percent, bool stoppable = true);
    static void paint(QPainter& painter, const QSize& size, int percent, bool stoppable = true);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    const QPoint m_centre;
    const QRect m_screen;
    const bool m_stoppable;
    int m_percent = 0;
};

} // namespace lumavert
