#include "app/writing/lens/LensProgressWindow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

constexpr int capsuleHeight = 36;
constexpr int sidePadding = 18;
constexpr int barHeight = 3;

QFont capsuleFont()
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

QPainterPath capsulePath(const QSizeF& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), size.height() / 2, size.height() / 2);
    return path;
}

} // namespace

LensProgressWindow::LensProgressWindow(QPoint centre, QRect screen, bool stoppable)
    : m_centre(centre)
    , m_screen(screen)
    , m_stoppable(stoppable)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus
        | Qt::WindowTransparentForInput);
    setObjectName(QStringLiteral("lensProgress"));
    fit();
    setTitle(text());
}

QString LensProgressWindow::textFor(int percent, bool stoppable)
{
    const QString reading = percent > 0 ? readingText + QLatin1Char(' ')
            + QString::number(std::clamp(percent, 0, 100)) + QLatin1Char('%')
                                        : readingText;
    if (!stoppable)
        return reading;
    return reading + QStringLiteral("  \u00b7  ") + stopText;
}

void LensProgressWindow::setPercent(int percent)
{
    const int clamped = std::clamp(percent, 0, 100);
    if (clamped == m_percent)
        return;
    m_percent = clamped;
    setTitle(text());
    update();
}

void LensProgressWindow::fit()
{
    // Sized for the longest text, so the capsule keeps its place as the number grows.
    const QFontMetricsF metrics(capsuleFont());
    const QSize size(
        int(std::ceil(metrics.horizontalAdvance(textFor(100, m_stoppable)))) + 2 * sidePadding,
        capsuleHeight);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(m_centre);
    if (!m_screen.isEmpty()) {
        frame.moveLeft(std::clamp(frame.left(), m_screen.left(),
            std::max(m_screen.left(), m_screen.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), m_screen.top(),
            std::max(m_screen.top(), m_screen.bottom() + 1 - frame.height())));
    }
    setGeometry(frame);
    // The shape cuts the rounded ends: outside it the screen below shows, compositor or not.
    setMask(QRegion(capsulePath(QSizeF(size)).toFillPolygon().toPolygon()));
}

void LensProgressWindow::paint(QPainter& painter, const QSize& size, int percent, bool stoppable)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    painter.setRenderHint(QPainter::Antialiasing);
    // Every pixel opaque: the window has no alpha channel to show through.
    painter.fillRect(bounds, QColor(28, 28, 30));
    painter.setFont(capsuleFont());
    painter.setPen(Qt::white);
    painter.drawText(bounds.adjusted(sidePadding, 0, -sidePadding, -barHeight), Qt::AlignCenter,
        textFor(percent, stoppable));
    if (percent <= 0)
        return;
    const double inset = bounds.height() / 2;
    const QRectF track(
        inset, bounds.height() - barHeight - 3, bounds.width() - 2 * inset, barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(72, 72, 76));
    painter.drawRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
    painter.setBrush(QColor(120, 170, 255));
    painter.drawRoundedRect(
        QRectF(track.topLeft(), QSizeF(track.width() * percent / 100.0, track.height())),
        barHeight / 2.0, barHeight / 2.0);
}

void LensProgressWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, size(), m_percent, m_stoppable);
}

} // namespace lumavert
