#include "app/ask/ReferenceMarks.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/ThemeRuntime.h"

#include <QBitmap>
#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPointer>
#include <QRasterWindow>
#include <QRegion>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace lumavert {

// One mark: the primary colour's outline, settling from a little larger into place.
class ReferenceMarkWindow final : public QRasterWindow
{
public:
    explicit ReferenceMarkWindow(const QRect& frame)
    {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput);
        setObjectName(QStringLiteral("referenceMark"));
        setGeometry(frame);
        LumavertThemeStore& theme = LumavertThemeStore::shared();
        const auto follow = [this, &theme] {
            m_colour = DesignTokens::color(
                DesignTokens::Token::primary, theme.isDark(), ThemeRuntime::current().spec);
            update();
        };
        follow();
        // A mark showing when the theme changes takes the new colour.
        QObject::connect(&theme, &LumavertThemeStore::darkChanged, &m_settle, follow);
        QObject::connect(&theme, &LumavertThemeStore::revisionChanged, &m_settle, follow);
        m_settle.setStartValue(0.0);
        m_settle.setEndValue(1.0);
        m_settle.setDuration(theme.reduceMotion() ? 0 : ReferenceMarks::settleMs);
        m_settle.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&m_settle, &QVariantAnimation::valueChanged, &m_settle,
            [this](const QVariant& value) { settleTo(value.toDouble()); });
        settleTo(0);
    }

    void start()
    {
        setOpacity(0);
        show();
        m_settle.start();
        fade(1, ReferenceMarks::fadeInMs, false);
    }

    // Fades out, then leaves the screen; the window is deleted with its owner's list.
    void fadeOut() { fade(0, ReferenceMarks::fadeOutMs, true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Outside the shape nothing is drawn; inside it the ring is opaque.
        painter.fillRect(QRect(QPoint(0, 0), size()), m_colour);
    }

private:
    void settleTo(double progress)
    {
        const double scale
            = ReferenceMarks::unsettledScale + (1 - ReferenceMarks::unsettledScale) * progress;
        QPainterPathStroker stroker;
        // A whole pixel's ring at least: a shape has no half-covered pixels.
        stroker.setWidth(std::max(2.0, ReferenceMarks::border));
        const QPainterPath ring
            = stroker.createStroke(ReferenceMarks::outline(QSizeF(size()), scale));
        QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        painter.fillPath(ring, Qt::black);
        painter.end();
        // The ring alone: its inside shows the text it marks, compositor or not.
        setMask(QRegion(QBitmap::fromImage(shape.createAlphaMask())));
        update();
    }

    void fade(double to, int ms, bool thenHide)
    {
        auto* animation = new QVariantAnimation(&m_settle);
        animation->setStartValue(opacity());
        animation->setEndValue(to);
        animation->setDuration(ms);
        QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
            [this](const QVariant& value) { setOpacity(value.toDouble()); });
        QObject::connect(animation, &QVariantAnimation::finished, animation, [this, thenHide] {
            if (thenHide)
                hide();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QColor m_colour;
    QVariantAnimation m_settle;
};

ReferenceMarks::ReferenceMarks() = default;

ReferenceMarks::~ReferenceMarks() = default;

QRectF ReferenceMarks::frameFor(const QRectF& rectangle)
{
    return rectangle.adjusted(-marginX, -marginY, marginX, marginY);
}

QPainterPath ReferenceMarks::outline(const QSizeF& size, double scale)
{
    const QSizeF scaled = size * scale;
    // Kept inside the window: the ring's outer half would fall outside its edge.
    QRectF box(QPointF((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
        scaled);
    box = box.adjusted(border, border, -border, -border);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

void ReferenceMarks::show(const std::vector<QRectF>& rectangles)
{
    clear();
    for (const QRectF& rectangle : rectangles) {
        auto window = std::make_unique<ReferenceMarkWindow>(frameFor(rectangle).toAlignedRect());
        window->start();
        m_windows.push_back(std::move(window));
    }
}

void ReferenceMarks::clear()
{
    for (auto& window : m_windows) {
        window->fadeOut();
        // Deleted once faded, on the main thread.
        ReferenceMarkWindow* leaving = window.release();
        QTimer::singleShot(fadeOutMs + 50, [leaving] { delete leaving; });
    }
    m_windows.clear();
}

std::vector<QRect> ReferenceMarks::frames() const
{
    std::vector<QRect> frames;
    for (const auto& window : m_windows)
        frames.push_back(window->geometry());
    return frames;
}

} // namespace lumavert

namespace lumavert {

std::vector<QWindow*> ReferenceMarks::windows() const
{
    std::vector<QWindow*> windows;
    for (const auto& window : m_windows)
        windows.push_back(window.get());
    return windows;
}

} // namespace lumavert
