#include "app/ask/FormFillOverlay.h"

#include "app/ui/IconProvider.h"
#include "app/ui/ThemeRuntime.h"
#include "app/ui/X11Windows.h"
#include "base/CancelToken.h"
#include "platform/Clock.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRasterWindow>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// After Qt: Xlib's macros must not meet its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumavert {

// The overlay's window: boxes and padlocks drawn over a clear background, never focused, no
// input shape (every click goes to the window below).
class FormFillOverlayWindow final : public QRasterWindow
{
public:
    struct Item
    {
        int id = 0;
        bool isLock = false;
        QRectF rect;
        double radius = 0;
        QColor colour;
        QImage image;
        double opacity = 1;
        std::shared_ptr<QVariantAnimation> animation;
    };

    FormFillOverlayWindow()
    {
        setObjectName(QStringLiteral("ai.lumavert.overlay"));
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        m_fade.setEasingCurve(QEasingCurve::Linear);
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, &m_fade,
            [this](const QVariant& value) { setOpacity(value.toDouble()); });
        QObject::connect(&m_fade, &QVariantAnimation::finished, &m_fade, [this] { hide(); });
    }

    void place(const QRectF& frame, bool above)
    {
        m_fade.stop();
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
            | (above ? Qt::WindowStaysOnTopHint : Qt::WindowType(0)));
        setGeometry(frame.toAlignedRect());
        setOpacity(1);
    }

    void clearItems()
    {
        m_items.clear();
        update();
    }

    void add(Item item, int fadeInMs)
    {
        item.opacity = 0;
        const double full = item.isLock ? 1.0 : FormFillOverlay::boxOpacity;
        auto animation = std::make_shared<QVariantAnimation>();
        animation->setStartValue(0.0);
        animation->setEndValue(full);
        animation->setDuration(fadeInMs);
        const int id = item.id;
        QObject::connect(animation.get(), &QVariantAnimation::valueChanged, animation.get(),
            [this, id](const QVariant& value) { setItemOpacity(id, value.toDouble()); });
        item.animation = animation;
        m_items.push_back(std::move(item));
        animation->start();
    }

    void fadeOut(int id, int ms)
    {
        for (Item& item : m_items) {
            if (item.id != id)
                continue;
            auto animation = std::make_shared<QVariantAnimation>();
            animation->setStartValue(item.opacity);
            animation->setEndValue(0.0);
            animation->setDuration(ms);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            QObject::connect(animation.get(), &QVariantAnimation::valueChanged, animation.get(),
                [this, id](const QVariant& value) { setItemOpacity(id, value.toDouble()); });
            item.animation = animation;
            animation->start();
        }
    }

    void remove(int id)
    {
        std::erase_if(m_items, [id](const Item& item) { return item.id == id; });
        update();
    }

    void fadeAway(int ms)
    {
        m_fade.stop();
        m_fade.setStartValue(opacity());
        m_fade.setEndValue(0.0);
        m_fade.setDuration(ms);
        m_fade.start();
    }

    bool isFading() const { return m_fade.state() == QAbstractAnimation::Running; }
    int count(bool locks) const
    {
        return int(std::count_if(
            m_items.begin(), m_items.end(), [locks](const Item& i) { return i.isLock == locks; }));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const Item& item : m_items) {
            painter.setOpacity(item.opacity);
            if (item.isLock) {
                painter.drawImage(item.rect, item.image);
            } else {
                painter.setBrush(item.colour);
                painter.drawRoundedRect(item.rect, item.radius, item.radius);
            }
        }
    }

private:
    void setItemOpacity(int id, double opacity)
    {
        for (Item& item : m_items)
            if (item.id == id)
                item.opacity = opacity;
        update();
    }

    std::vector<Item> m_items;
    QVariantAnimation m_fade;
};

namespace {

bool within(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 2 && std::abs(a.y() - b.y()) < 2
        && std::abs(a.width() - b.width()) < 2 && std::abs(a.height() - b.height()) < 2;
}

// Kept above the application's window by the window manager, as its dialogs are.
void setTransientFor(QWindow* window, quint64 target)
{
    Display* display = X11Windows::display();
    if (!display || !window)
        return;
    XSetTransientForHint(display, ::Window(window->winId()), ::Window(target));
    XFlush(display);
}

} // namespace

FormFillOverlay::FormFillOverlay()
    : FormFillOverlay(Options {})
{
}

FormFillOverlay::FormFillOverlay(Options options)
    : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = &Clock::system();
}

FormFillOverlay::~FormFillOverlay()
{
    // Pending removals and hides wake now and find the overlay gone.
    m_lifetime.cancel();
    m_hiding.cancel();
}

std::optional<FormFiller::TargetWindow> FormFillOverlay::match(
    const std::vector<Workspace::ClientWindow>& windows, qint32 pid, const QRectF& frame)
{
    for (const Workspace::ClientWindow& window : windows) {
        if (window.processIdentifier != pid || window.window == 0)
            continue;
        if (within(window.frame, frame)
            || (!window.clientFrame.isEmpty() && within(window.clientFrame, frame)))
            return FormFiller::TargetWindow { window.window, 0 };
    }
    return std::nullopt;
}

std::optional<FormFiller::TargetWindow> FormFillOverlay::findWindow(qint32 pid, QRectF frame)
{
    if (!m_options.workspace)
        return std::nullopt;
    const auto windows = m_options.workspace->clientWindows();
    if (!windows)
        return std::nullopt;
    // Front to back: the topmost of two matching windows is the one the user sees.
    std::vector<Workspace::ClientWindow> frontFirst(windows->rbegin(), windows->rend());
    return match(frontFirst, pid, frame);
}

QRectF FormFillOverlay::lockRect(bool leftSide, const QRectF& field, const QRectF& panel)
{
    const QRectF moved = field.translated(-panel.topLeft());
    const double x = leftSide ? moved.left() + lockInset : moved.right() - lockInset - lockPoints;
    return QRectF(x, moved.center().y() - lockPoints / 2, lockPoints, lockPoints);
}

QRectF FormFillOverlay::boxRect(const QRectF& field, const QRectF& panel)
{
    return field.translated(-panel.topLeft()).adjusted(boxInset, boxInset, -boxInset, -boxInset);
}

double FormFillOverlay::boxRadius(double fieldHeight)
{
    return std::min(fieldHeight / 3, 7.0);
}

QColor FormFillOverlay::boxColour(double position)
{
    return ThemeRuntime::aiColor(std::clamp(position, 0.0, 1.0), 1);
}

void FormFillOverlay::show(std::optional<FormFiller::TargetWindow> target, QRectF frame)
{
    // A hide still pending from the fill before would fade this one out.
    m_hiding.cancel();
    ++m_generation;
    if (m_options.requireCompositor && !X11Windows::compositorRuns())
        return;
    if (!m_window)
        m_window = std::make_unique<FormFillOverlayWindow>();
    m_target = target;
    m_window->clearItems();
    m_window->place(frame, !target);
    m_window->show();
    if (target)
        setTransientFor(m_window.get(), target->window);
    else
        m_window->raise();
}

void FormFillOverlay::lock(bool leftSide, QRectF field)
{
    if (!m_window || !m_window->isVisible())
        return;
    const double scale = m_window->devicePixelRatio();
    const QImage image = IconProvider::render(QStringLiteral("lock.fill"),
        QSize(int(std::ceil(lockPoints * scale)), int(std::ceil(lockPoints * scale))),
        QColor::fromRgbF(0.5, 0.5, 0.5, 1));
    if (image.isNull())
        return;
    FormFillOverlayWindow::Item item;
    item.id = ++m_nextBox;
    item.isLock = true;
    item.rect = lockRect(leftSide, field, QRectF(m_window->geometry()));
    item.image = image;
    m_window->add(std::move(item), lockFadeInMs);
}

std::optional<int> FormFillOverlay::highlight(QRectF field, double position)
{
    if (!m_window || !m_window->isVisible())
        return std::nullopt;
    if (m_target)
        setTransientFor(m_window.get(), m_target->window);
    else
        m_window->raise();
    FormFillOverlayWindow::Item item;
    item.id = ++m_nextBox;
    item.rect = boxRect(field, QRectF(m_window->geometry()));
    item.radius = boxRadius(field.height());
    item.colour = boxColour(position);
    const int id = item.id;
    m_window->add(std::move(item), boxFadeInMs);
    return id;
}

void FormFillOverlay::fade(std::optional<int> box)
{
    if (!box || !m_window)
        return;
    m_window->fadeOut(*box, boxFadeOutMs);
    removeLater(*box, m_generation, m_lifetime);
}

QCoro::Task<> FormFillOverlay::removeLater(int box, quint64 generation, CancelToken lifetime)
{
    Clock& clock = *m_options.clock;
    if (!co_await clock.sleep(std::chrono::milliseconds(boxRemoveMs), lifetime)
        || lifetime.isCancelled())
        co_return;
    // A show since has cleared the panel already.
    if (m_window && m_generation == generation)
        m_window->remove(box);
}

void FormFillOverlay::hideSoon()
{
    if (!m_window)
        return;
    m_hiding.cancel();
    m_hiding = CancelToken();
    hideLater(m_generation, m_hiding, m_lifetime);
}

QCoro::Task<> FormFillOverlay::hideLater(
    quint64 generation, CancelToken hiding, CancelToken lifetime)
{
    Clock& clock = *m_options.clock;
    if (!co_await clock.sleep(std::chrono::milliseconds(hideDelayMs), hiding)
        || lifetime.isCancelled() || hiding.isCancelled())
        co_return;
    if (m_window && m_generation == generation)
        m_window->fadeAway(hideFadeMs);
}

QWindow* FormFillOverlay::window() const
{
    return m_window.get();
}

bool FormFillOverlay::isShown() const
{
    return m_window && m_window->isVisible() && !m_window->isFading();
}

bool FormFillOverlay::isHiding() const
{
    return !m_window || !m_window->isVisible() || m_window->isFading();
}

int FormFillOverlay::lockCount() const
{
    return m_window ? m_window->count(true) : 0;
}

int FormFillOverlay::boxCount() const
{
    return m_window ? m_window->count(false) : 0;
}

} // namespace lumavert
