#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace lumavert::test {

// A clock in a view must stop while its window is minimized or hidden, where nothing it moves
// is seen, and run again once the window is back. `clock` is a QML Timer's objectName.
inline void expectClockRunsOnlyOnScreen(QQuickWindow& window, QObject& root, const QString& clock)
{
    auto* timer = root.objectName() == clock ? &root : root.findChild<QObject*>(clock);
    ASSERT_TRUE(timer) << clock.toStdString();
    struct Step
    {
        const char* what;
        void (*apply)(QQuickWindow&);
        bool running;
    };
    const Step steps[] = {
        { "shown", [](QQuickWindow& w) { w.show(); }, true },
        { "minimized", [](QQuickWindow& w) { w.showMinimized(); }, false },
        { "restored", [](QQuickWindow& w) { w.showNormal(); }, true },
        { "hidden", [](QQuickWindow& w) { w.hide(); }, false },
        { "shown again", [](QQuickWindow& w) { w.show(); }, true },
    };
    for (const Step& step : steps) {
        step.apply(window);
        EXPECT_EQ(timer->property("running").toBool(), step.running)
            << clock.toStdString() << " " << step.what;
    }
}

// What ticks in a window: its active timers, its running QML timers and animations (which run
// whether or not their window draws), each named by its class and objectName; empty when none.
// A hidden window should have none: nothing it moves is seen.
inline std::string runningClocks(QQuickWindow& window)
{
    QSet<QObject*> seen;
    QList<QObject*> objects = window.findChildren<QObject*>();
    // A view's items are not always the QObject children of what shows them (a Loader's, a
    // Repeater's).
    QList<QQuickItem*> items { window.contentItem() };
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeLast();
        objects.append(item);
        objects.append(item->findChildren<QObject*>());
        items.append(item->childItems());
    }
    QStringList running;
    for (QObject* object : objects) {
        if (seen.contains(object))
            continue;
        seen.insert(object);
        const auto* timer = qobject_cast<QTimer*>(object);
        const bool clock
            = object->inherits("QQmlTimer") || object->inherits("QQuickAbstractAnimation");
        if ((timer && timer->isActive()) || (clock && object->property("running").toBool()))
            running.append(QString::fromLatin1(object->metaObject()->className()) + u' '
                + object->objectName());
    }
    running.sort();
    return running.join(QStringLiteral(", ")).toStdString();
}

// Counts the scene-graph frames each Qt Quick window renders, on screen or off, from the
// moment its platform window is made while this lives: a window made inside a call under test
// can be watched from its start.
class RenderedFrames final : public QObject
{
public:
    RenderedFrames() { QCoreApplication::instance()->installEventFilter(this); }
    ~RenderedFrames() override { QCoreApplication::instance()->removeEventFilter(this); }
    int of(const QWindow* window) const { return m_frames.value(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (window && event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceCreated
            && !m_frames.contains(window)) {
            m_frames.insert(window, 0);
            connect(
                window, &QQuickWindow::afterRendering, this, [this, window] { ++m_frames[window]; },
                Qt::DirectConnection);
        }
        return false;
    }

private:
    QHash<const QWindow*, int> m_frames;
};

} // namespace lumavert::test
