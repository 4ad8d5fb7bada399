#include "app/meetings/TourWindows.h"

#include "app/meetings/TourTiming.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/pill/PillWindow.h"
#include "app/styles/TourAnchors.h"
#include "app/ui/X11Windows.h"
#include "base/Log.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

namespace lumavert {
namespace {

constexpr QSize anySize { 16777215, 16777215 };

} // namespace

TourWindows::TourWindows(QObject* parent)
    : QObject(parent)
{
}

TourWindows::~TourWindows() = default;

std::unique_ptr<PillWindow> TourWindows::makeWindow(const QString& title, const char* source)
{
    if (!m_engine) {
        m_engine = new QQmlEngine(this);
        MeetingsModule::prepare(*m_engine);
    }
    auto window = std::make_unique<PillWindow>();
    window->setTitle(title);
    window->setMinimumSize(QSize(1, 1));
    window->setMaximumSize(anySize);
    QQmlComponent component(m_engine);
    component.setData(QByteArray(source), QUrl(QStringLiteral("qrc:/tour/") + title));
    QObject* object = component.createWithInitialProperties(
        { { QStringLiteral("tour"), QVariant::fromValue<QObject*>(m_tour.data()) } });
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        qCWarning(Log::ui()) << "tour: a window's view did not load:" << component.errorString();
        delete object;
        return window;
    }
    item->setParent(window.get());
    item->setParentItem(window->contentItem());
    QObject::connect(window.get(), &QWindow::widthChanged, item,
        [item, w = window.get()] { item->setSize(w->size()); });
    QObject::connect(window.get(), &QWindow::heightChanged, item,
        [item, w = window.get()] { item->setSize(w->size()); });
    return window;
}

void TourWindows::fadeIn(PillWindow& window, int ms)
{
    window.setOpacity(0);
    window.showWithoutActivating();
    auto* fade = new QPropertyAnimation(&window, "opacity", &window);
    fade->setDuration(ms);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TourWindows::showStage()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a compositor the dimming would paint the desktop black.
    if (!screen || !X11Windows::compositorRuns())
        return;
    if (!m_stage) {
        m_stage = makeWindow(QStringLiteral("Lumavert tour stage"),
            "import QtQuick\nRectangle { property var tour; color: Qt.rgba(0, 0, 0, 0.55) }\n");
        // Clicks fall through to the desktop below.
        m_stage->setInputRect({});
    }
    m_stage->setGeometry(screen->geometry());
    fadeIn(*m_stage, 400);
}

void TourWindows::hideStage()
{
    if (m_stage)
        m_stage->hide();
}

void TourWindows::showCall()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!m_call)
        m_call = makeWindow(QStringLiteral("Lumavert tour call"),
            "import QtQuick\nimport Lumavert.Meetings\nDemoCallView {}\n");
    const QRect frame = TourTiming::callFrame(QRectF(screen->availableGeometry())).toRect();
    m_call->setGeometry(frame);
    m_call->setInputRect(QRectF(QPointF(0, 0), frame.size()));
    m_call->setDrawnShapes({ { QRectF(QPointF(0, 0), frame.size()), 18 } });
    fadeIn(*m_call, 350);
}

void TourWindows::hideCall()
{
    if (m_call)
        m_call->hide();
}

std::optional<QRectF> TourWindows::callFrame() const
{
    if (!m_call || !m_call->isVisible())
        return std::nullopt;
    return QRectF(m_call->geometry());
}

void TourWindows::placeRing(const std::optional<QRectF>& frame)
{
    if (!frame) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    if (!m_ring) {
        m_ring = makeWindow(QStringLiteral("Lumavert tour ring"),
            "import QtQuick\nimport Lumavert.Meetings\nTourRing { property var tour }\n");
        m_ring->setInputRect({});
        for (QQuickItem* view : m_ring->contentItem()->childItems())
            view->setProperty("composited", X11Windows::compositorRuns());
    }
    const QRect rect = frame->toAlignedRect();
    if (m_ring->geometry() != rect) {
        m_ring->setGeometry(rect);
        // Where nothing blends, only the outline is kept of the window.
        const QSizeF size = rect.size();
        m_ring->setDrawnShapes({ { QRectF(0, 0, size.width(), 6), 0 },
            { QRectF(0, size.height() - 6, size.width(), 6), 0 },
            { QRectF(0, 0, 6, size.height()), 0 },
            { QRectF(size.width() - 6, 0, 6, size.height()), 0 } });
    }
    if (!m_ring->isVisible())
        m_ring->showWithoutActivating();
}

std::optional<QRectF> TourWindows::anchorRect(TourAnchor anchor) const
{
    return TourAnchors::shared().screenRect(anchor);
}

std::optional<QRectF> TourWindows::anchorWindow(TourAnchor anchor) const
{
    return TourAnchors::shared().windowFrame(anchor);
}

void TourWindows::showDemoCard(const QString& speaker)
{
    emit demoCardRequested(speaker);
}

void TourWindows::hideDemoCard()
{
    emit demoCardDismissed();
}

void TourWindows::showNotepad()
{
    emit notepadRequested();
}

void TourWindows::hideNotepad()
{
    emit notepadDismissed();
}

} // namespace lumavert
