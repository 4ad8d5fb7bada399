#pragma once

// Loads QML views offscreen for tests: every QML warning is collected (a test fails on any),
// items are found by objectName, and the window can be grabbed as an image.
// Header-only: only view tests, which link Qt Quick, include it.

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <memory>

namespace lumavert {

class QmlHarness
{
public:
    // `prepare` makes the modules under test importable (an area's own setup function).
    template<typename Prepare>
    explicit QmlHarness(Prepare prepare, QSize windowSize = QSize(640, 480))
    {
        messages() = {};
        m_previous = qInstallMessageHandler(&QmlHarness::collect);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->setOutputWarningsToStandardError(false);
        QObject::connect(m_engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
            for (const auto& error : errors)
                messages().append(error.toString());
        });
        prepare(*m_engine);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(windowSize);
    }

    ~QmlHarness()
    {
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        qInstallMessageHandler(m_previous);
    }

    // Creates `qml` (a whole document) inside the window and shows it; null when it fails.
    QQuickItem* load(const QByteArray& qml)
    {
        QQmlComponent component(m_engine.get());
        component.setData(qml, QUrl(QStringLiteral("file:///harness/View.qml")));
        if (component.isError()) {
            for (const auto& error : component.errors())
                messages().append(error.toString());
            return nullptr;
        }
        QObject* object = component.create();
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            delete object;
            for (const auto& error : component.errors())
                messages().append(error.toString());
            return nullptr;
        }
        m_root.reset(item);
        item->setParentItem(m_window->contentItem());
        // A window mapped under the display's pointer is entered by it late, on a loaded
        // machine after the test's own mouse moves; the window then forgets what those moves
        // hovered, and a row stays lit for good. The pointer waits in the screen's corner.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen->geometry().bottomRight());
        m_window->show();
        settle();
        return item;
    }

    template<typename T = QQuickItem> T* find(const QString& objectName) const
    {
        if (!m_root)
            return nullptr;
        if (T* found = m_root->findChild<T*>(objectName))
            return found;
        // Items a Repeater or Loader made are in the visual tree only.
        return findItem<T>(m_root.get(), objectName);
    }

    // The item named `objectName` inside `scope`, visual children included.
    template<typename T = QQuickItem> T* findIn(QQuickItem* scope, const QString& objectName) const
    {
        if (T* found = scope->findChild<T*>(objectName))
            return found;
        return findItem<T>(scope, objectName);
    }

    QImage grab()
    {
        settle();
        return m_window->grabWindow();
    }

    // Clicks the middle of `item`. Positioners place their children only when the window is
    // next drawn, so the window is drawn first: on a loaded machine that frame can come after
    // the click, which would land on whatever still covers the item's final place.
    // False when there is no item.
    bool click(QQuickItem* item)
    {
        if (!item)
            return false;
        grab();
        // What opens on a spring (a row, a panel) takes clicks only inside what it shows so far.
        waitForBehaviors();
        grab();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
        return true;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Turns the event loop until no Behavior in the window is still moving a value (the
    // window's overlay included), for at most `timeoutMs`; false when one still moves. Loops
    // that run for good (a shimmer, a pulse) are no Behavior and are not waited for.
    bool waitForBehaviors(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        settle();
        while (isMoving(m_window->contentItem())) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    QQmlEngine& engine() { return *m_engine; }
    QQuickWindow& window() { return *m_window; }
    QQuickItem* root() const { return m_root.get(); }
    // Every warning and error since the harness started.
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static bool isMoving(QQuickItem* item)
    {
        for (QObject* child : item->children()) {
            if (!child->inherits("QQuickBehavior"))
                continue;
            // A Behavior's animation is run inside it: it has come to rest when the property
            // holds the value the Behavior moves it to.
            const auto target = child->property("targetProperty").value<QQmlProperty>();
            const QVariant goal = child->property("targetValue");
            if (target.isValid() && goal.isValid() && target.read() != goal)
                return true;
        }
        for (QQuickItem* child : item->childItems())
            if (isMoving(child))
                return true;
        return false;
    }

    template<typename T> static T* findItem(QQuickItem* item, const QString& objectName)
    {
        if (item->objectName() == objectName) {
            if (T* found = qobject_cast<T*>(item))
                return found;
        }
        for (QQuickItem* child : item->childItems()) {
            if (T* found = findItem<T>(child, objectName))
                return found;
        }
        return nullptr;
    }

    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages().append(message);
    }

    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

} // namespace lumavert
