#include "app/shell/ThemeCrossfade.h"

#include "app/ui/LumavertThemeStore.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTimer>

namespace lumavert::ThemeCrossfade {

namespace {

QDateTime& lastRun()
{
    static QDateTime at = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return at;
}

class Overlay : public QQuickPaintedItem
{
public:
    Overlay(QImage image, QQuickItem* parent)
        : QQuickPaintedItem(parent)
        , m_image(std::move(image))
    {
        setZ(1e9);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    void paint(QPainter* painter) override
    {
        painter->drawImage(QRectF(0, 0, width(), height()), m_image);
    }

private:
    QImage m_image;
};

} // namespace

int fadeDuration(bool reduceMotion)
{
    return reduceMotion ? 120 : 350;
}

bool takesPart(const QQuickWindow& window)
{
    if (!window.isVisible())
        return false;
    const Qt::WindowType type = window.type();
    return type == Qt::Window || type == Qt::Dialog;
}

QImage snapshot(QQuickWindow& window)
{
    if (!window.contentItem() || window.width() <= 0 || window.height() <= 0)
        return {};
    return window.grabWindow();
}

QDateTime lastRunAt()
{
    return lastRun();
}

void install(LumavertThemeStore& store)
{
    QPointer<LumavertThemeStore> guarded(&store);
    store.setCrossfade([guarded](const std::function<void()>& apply) {
        run(apply, guarded && guarded->reduceMotion());
    });
}

void run(const std::function<void()>& apply, bool reduceMotion)
{
    lastRun() = QDateTime::currentDateTimeUtc();
    QList<QPointer<Overlay>> overlays;
    for (QWindow* top : QGuiApplication::topLevelWindows()) {
        auto* window = qobject_cast<QQuickWindow*>(top);
        if (!window || !takesPart(*window))
            continue;
        QImage image = snapshot(*window);
        if (image.isNull())
            continue;
        auto* overlay = new Overlay(std::move(image), window->contentItem());
        overlay->setSize(window->contentItem()->size());
        overlays.append(overlay);
    }
    apply();
    if (overlays.isEmpty())
        return;
    const int duration = fadeDuration(reduceMotion);
    QTimer::singleShot(0, [overlays, duration] {
        for (const auto& overlay : overlays) {
            if (!overlay)
                continue;
            auto* fade = new QPropertyAnimation(overlay, "opacity", overlay);
            fade->setDuration(duration);
            fade->setEasingCurve(QEasingCurve::InOutQuad);
            fade->setEndValue(0.0);
            QObject::connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
            fade->start();
        }
    });
}

} // namespace lumavert::ThemeCrossfade
