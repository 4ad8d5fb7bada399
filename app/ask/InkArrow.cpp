#include "app/ask/InkArrow.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRasterWindow>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace lumavert::InkArrow {
namespace {

constexpr double lineWidth = 2.2;

// The strokes as the window draws them, turned by `angle` about the window's centre.
QPainterPath strokes(double angle)
{
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QTransform turn;
    turn.translate(arrowWidth / 2, arrowHeight / 2);
    turn.rotateRadians(angle);
    turn.translate(-arrowWidth / 2, -arrowHeight / 2);
    return turn.map(stroker.createStroke(path(QRectF(0, 0, arrowWidth, arrowHeight))));
}

// The pixels a path covers, as a window shape: a stroke's inner and outer edges stay apart.
QRegion shapeOf(const QPainterPath& path, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillPath(path, Qt::black);
    painter.end();
    return QRegion(QBitmap::fromImage(image.createAlphaMask()));
}

class ArrowWindow final : public QRasterWindow
{
public:
    ArrowWindow()
    {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput);
        setObjectName(QStringLiteral("inkArrow"));
        resize(int(arrowWidth), int(arrowHeight));
    }

    void place(const Pose& pose)
    {
        setPosition(QPoint(int(std::lround(pose.centre.x() - arrowWidth / 2)),
            int(std::lround(pose.centre.y() - arrowHeight / 2))));
        if (pose.angle != m_angle || mask().isEmpty()) {
            m_angle = pose.angle;
            setMask(shapeOf(strokes(m_angle), size()));
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ink(0, 0, arrowWidth, 0);
        ink.setColorAt(0, QColor::fromRgbF(0.965f, 0.616f, 0.059f));
        ink.setColorAt(0.5, QColor::fromRgbF(0.949f, 0.137f, 0.404f));
        ink.setColorAt(1, QColor::fromRgbF(0, 0.584f, 0.929f));
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0xF2, 0x23, 0x67));
        painter.translate(arrowWidth / 2, arrowHeight / 2);
        painter.rotate(m_angle * 180 / std::numbers::pi);
        painter.translate(-arrowWidth / 2, -arrowHeight / 2);
        painter.fillPath(strokes(0), QBrush(ink));
    }

private:
    double m_angle = std::nan("");
};

} // namespace

QPointF control(const QPointF& start, const QPointF& target)
{
    const double distance = std::hypot(target.x() - start.x(), target.y() - start.y());
    // Up the screen is toward smaller y.
    return { (start.x() + target.x()) / 2,
        std::min(start.y(), target.y()) - std::min(distance * 0.25, 120.0) };
}

Pose pose(const QPointF& start, const QPointF& target, double t)
{
    double u = 1;
    if (t < 1) {
        t = std::max(0.0, t);
        u = t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
    }
    const QPointF p = control(start, target);
    const QPointF at = (1 - u) * (1 - u) * start + 2 * u * (1 - u) * p + u * u * target;
    const QPointF heading = 2 * (1 - u) * (p - start) + 2 * u * (target - p);
    return { at, std::atan2(heading.y(), heading.x()) };
}

QPainterPath path(const QRectF& rect)
{
    const double middle = rect.center().y();
    const double run = 0.62 * rect.width() - 2;
    QPainterPath outline;
    outline.moveTo(rect.left() + 2, middle);
    for (int i = 1; i <= 24; ++i) {
        const double share = i / 24.0;
        outline.lineTo(rect.left() + 2 + run * share,
            middle + (1 - share) * 3.2 * std::sin(5 * std::numbers::pi * share));
    }
    outline.lineTo(rect.right() - 2, middle);
    outline.moveTo(rect.right() - 7, middle - 4);
    outline.lineTo(rect.right() - 2, middle);
    outline.lineTo(rect.right() - 7, middle + 4);
    return outline;
}

QCoro::Task<> fly(std::optional<QPointF> from, QPointF to, std::chrono::milliseconds duration,
    bool reduceMotion, Clock& clock)
{
    if (reduceMotion)
        co_return;
    const QPointF start = from.value_or(QPointF(QCursor::pos()));
    if (std::hypot(to.x() - start.x(), to.y() - start.y()) <= shortestFlight)
        co_return;
    auto window = std::make_unique<ArrowWindow>();
    window->place(pose(start, to, 0));
    window->show();
    const qint64 began = clock.monotonicMs();
    // The flight ends on its own time; nothing cuts it short.
    for (;;) {
        const double t = duration.count() > 0
            ? double(clock.monotonicMs() - began) / double(duration.count())
            : 1;
        window->place(pose(start, to, t));
        if (t >= 1)
            break;
        co_await clock.sleep(frame);
    }
    window->setOpacity(0);
    co_await clock.sleep(fadeOut);
    window->hide();
}

} // namespace lumavert::InkArrow
