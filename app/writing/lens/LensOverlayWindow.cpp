#include "app/writing/lens/LensOverlayWindow.h"

#include "app/writing/lens/LensRegion.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>

namespace lumavert {

LensOverlayWindow::LensOverlayWindow(QScreen* screen, QImage background, bool showsHint)
    : m_background(std::move(background))
    , m_showsHint(showsHint)
{
    setScreen(screen);
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    if (m_background.isNull()) {
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
    }
    setGeometry(screen->geometry());
    setCursor(Qt::CrossCursor);
    setTitle(accessibleLabel);
}

void LensOverlayWindow::setKeyboardOwner(bool owner)
{
    m_keyboardOwner = owner;
    if (owner && isExposed() && !m_grabbed) {
        requestActivate();
        m_grabbed = setKeyboardGrabEnabled(true);
    }
}

void LensOverlayWindow::paint(QPainter& painter, const QSize& size, const QImage& background,
    std::optional<QPointF> start, std::optional<QPointF> current, bool showsHint)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    painter.setRenderHint(QPainter::Antialiasing);
    if (!background.isNull()) {
        painter.drawImage(bounds, background);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.fillRect(bounds, QColor(0, 0, 0, qRound(0.28 * 255)));

    if (start && current) {
        const QRectF box = QRectF(*start, *current).normalized();
        if (!background.isNull()) {
            // The box shows the screen undimmed.
            const QSizeF imageScale(
                background.width() / bounds.width(), background.height() / bounds.height());
            const QRectF source(box.x() * imageScale.width(), box.y() * imageScale.height(),
                box.width() * imageScale.width(), box.height() * imageScale.height());
            painter.drawImage(box, background, source);
        } else {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(box, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        QPen pen(QGuiApplication::palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
        return;
    }

    if (!showsHint)
        return;
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(hintText), metrics.height());
    const QRectF capsule = LensRegion::hintCapsule(bounds.width(), textSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.72 * 255)));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(capsule.x() + 18, capsule.y() + 8, textSize.width() + 1, textSize.height()),
        Qt::AlignLeft | Qt::AlignVCenter, hintText);
}

void LensOverlayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, size(), m_background, m_start, m_current, m_showsHint);
}

void LensOverlayWindow::exposeEvent(QExposeEvent* event)
{
    QRasterWindow::exposeEvent(event);
    if (m_keyboardOwner && isExposed() && !m_grabbed)
        setKeyboardOwner(true);
}

void LensOverlayWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        report(std::nullopt);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_start = event->position();
    m_current = event->position();
    update();
}

void LensOverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_start)
        return;
    m_current = event->position();
    update();
}

void LensOverlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto box = LensRegion::dragBox(m_start, event->position());
    m_start.reset();
    m_current.reset();
    update();
    // A drag that ended on another screen still belongs here: its points are in this window's
    // coordinates, beyond its edge.
    report(box ? std::optional(box->translated(geometry().topLeft())) : std::nullopt);
}

void LensOverlayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        report(std::nullopt);
        return;
    }
    QRasterWindow::keyPressEvent(event);
}

void LensOverlayWindow::report(std::optional<QRectF> box)
{
    if (m_grabbed) {
        setKeyboardGrabEnabled(false);
        m_grabbed = false;
    }
    // The receiver may close this window, which goes later.
    emit finished(box);
}

} // namespace lumavert
