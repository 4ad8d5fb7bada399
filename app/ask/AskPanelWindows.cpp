#include "app/ask/AskPanelWindows.h"

#include "app/ask/AskPanelModel.h"
#include "app/ask/AskPanelWindow.h"
#include "app/ask/qml/AskModule.h"
#include "app/context/PanelPlaceKeeper.h"
#include "app/context/PanelPlacement.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/PanelEngine.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "base/Log.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QScreen>

namespace lumavert {

namespace {

const char* dimmerName = "askDimmer";

// The tint over a window that hosts the panel: it takes every click (the window's own
// controls stay out of reach) and a click anywhere hides the panel.
class AskDimmer final : public QQuickPaintedItem
{
public:
    AskDimmer(QQuickItem* parent, AskPanelController* panel)
        : QQuickPaintedItem(parent)
        , m_panel(panel)
        , m_dark(LumavertThemeStore::shared().isDark())
    {
        setObjectName(QString::fromLatin1(dimmerName));
        setAcceptedMouseButtons(Qt::AllButtons);
        setAcceptHoverEvents(true);
        setZ(1e6);
        // The tint follows an appearance change made while the panel is open.
        LumavertThemeStore& theme = LumavertThemeStore::shared();
        connect(&theme, &LumavertThemeStore::darkChanged, this, [this, &theme] {
            m_dark = theme.isDark();
            update();
        });
    }

    void paint(QPainter* painter) override
    {
        painter->fillRect(boundingRect(), QColor(0, 0, 0, m_dark ? 102 : 46));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_panel)
            m_panel->hide();
    }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    QPointer<AskPanelController> m_panel;
    bool m_dark = false;
};

} // namespace

// The loaded view, made once in an engine that outlives the windows: a new engine per window
// would load every type the view imports again on each show.
class AskPanelViewLoader
{
public:
    explicit AskPanelViewLoader(PanelEngine* shared)
        : m_shared(shared)
    {
    }
    ~AskPanelViewLoader() { delete m_component.data(); }

    QQmlComponent* component()
    {
        if (!m_component) {
            if (!m_shared)
                m_own = std::make_unique<PanelEngine>();
            QQmlEngine& engine = (m_shared ? m_shared : m_own.get())->engine();
            AskModule::prepare(engine);
            // A child of the engine, in case the engine goes first.
            m_component = new QQmlComponent(
                &engine, QUrl(QString::fromLatin1(AskModule::panelViewUrl)), &engine);
        }
        return m_component.data();
    }
    bool loaded() const { return m_component != nullptr; }

private:
    PanelEngine* m_shared = nullptr;
    std::unique_ptr<PanelEngine> m_own;
    QPointer<QQmlComponent> m_component;
};

namespace {

class WindowSurface final : public AskPanelSurface
{
public:
    WindowSurface(QPointer<AskPanelModel> model, std::shared_ptr<AskPanelViewLoader> loader)
        : m_model(std::move(model))
        , m_loader(std::move(loader))
        , m_composited(WritingToolsPanelWindow::compositorRuns())
    {
    }
    ~WindowSurface() override { release(); }

    bool isVisible() const override { return m_window && m_window->isVisible(); }
    QRectF frame() const override { return m_window ? QRectF(m_window->geometry()) : QRectF(); }
    void setFrame(const QRectF& frame) override
    {
        if (!ensure())
            return;
        m_keeper->hold(frame.toAlignedRect().topLeft());
        m_window->setGeometry(frame.toAlignedRect());
        if (m_view)
            m_view->setSize(m_window->size());
    }
    void orderFront() override
    {
        if (!ensure())
            return;
        m_window->show();
        m_window->raise();
    }
    void orderOut() override
    {
        if (m_window)
            m_window->hide();
    }
    void release() override
    {
        // Later, as a click in the view may have asked for it: the view before its window.
        if (m_view)
            m_view->deleteLater();
        if (m_window) {
            m_window->hide();
            m_window->deleteLater();
        }
        m_view = nullptr;
        m_window = nullptr;
    }
    void makeKey() override
    {
        if (!ensure())
            return;
        m_window->takeFocus();
        if (m_view)
            QMetaObject::invokeMethod(m_view, "focusField");
    }
    double margin() const override { return m_composited ? AskPanelPlacement::shadowMargin : 0; }
    // The screen of the window the user works in, chosen as the panel comes up: once it is up,
    // the panel itself is in front.
    QRectF screenArea() const override
    {
        if (!m_area || !isVisible())
            m_area = workArea();
        return *m_area;
    }
    bool fieldTakesTyping() const override { return field() != nullptr; }
    void typeIntoField(const QString& text) override
    {
        if (QQuickItem* item = field()) {
            const int position = item->property("cursorPosition").toInt();
            QMetaObject::invokeMethod(item, "insert", Q_ARG(int, position), Q_ARG(QString, text));
        }
    }

private:
    static QRectF workArea()
    {
        std::optional<QRectF> front;
        if (const auto workspace = Workspace::current())
            if (const auto app = workspace->frontmostApplication();
                app && app->processIdentifier != qint32(QCoreApplication::applicationPid()))
                front = workspace->windowSurface(app->processIdentifier);
        const auto screen
            = PanelPlacement::screenFor(front, QCursor::pos(), PanelPlacement::desktopScreens());
        return screen ? screen->visibleFrame : QRectF();
    }

    QQuickItem* field() const
    {
        if (!m_window || !m_window->isVisible() || !m_window->isActive())
            return nullptr;
        QQuickItem* item = m_window->activeFocusItem();
        return item && item->objectName() == QLatin1String("followUp") ? item : nullptr;
    }

    bool ensure()
    {
        if (m_window)
            return true;
        if (!m_model)
            return false;
        QQmlComponent* component = m_loader->component();
        auto* window = new AskPanelWindow(m_composited);
        QObject* object = component->createWithInitialProperties(
            { { QStringLiteral("panel"), QVariant::fromValue<QObject*>(m_model.data()) } });
        auto* view = qobject_cast<QQuickItem*>(object);
        if (!view) {
            qCWarning(Log::session())
                << "ask: the panel failed to load:" << component->errorString();
            delete object;
            delete window;
            return false;
        }
        view->setParent(window);
        view->setParentItem(window->contentItem());
        m_window = window;
        m_view = view;
        m_keeper = new PanelPlaceKeeper(window, Workspace::current());
        return true;
    }

    QPointer<AskPanelModel> m_model;
    std::shared_ptr<AskPanelViewLoader> m_loader;
    const bool m_composited;
    QPointer<AskPanelWindow> m_window;
    QPointer<QQuickItem> m_view;
    mutable std::optional<QRectF> m_area;
    QPointer<PanelPlaceKeeper> m_keeper;
};

} // namespace

AskPanelWindows::AskPanelWindows(PanelEngine* engine)
    : m_loader(std::make_shared<AskPanelViewLoader>(engine))
{
}

AskPanelWindows::~AskPanelWindows() = default;

void AskPanelWindows::prepare()
{
    // Once, before any show: a view made and let go at once also readies what only a first
    // view makes (its types' bindings, its images), which the component's load leaves for it.
    if (m_loader->loaded())
        return;
    QQmlComponent* component = m_loader->component();
    const std::unique_ptr<AskPanelWindow> window
        = std::make_unique<AskPanelWindow>(WritingToolsPanelWindow::compositorRuns());
    const std::unique_ptr<QObject> view(component->createWithInitialProperties(
        { { QStringLiteral("panel"), QVariant::fromValue<QObject*>(m_model.data()) } }));
    if (auto* item = qobject_cast<QQuickItem*>(view.get()))
        item->setParentItem(window->contentItem());
}

bool AskPanelWindows::isPrepared() const
{
    return m_loader->loaded();
}

void AskPanelWindows::setModel(AskPanelModel* model)
{
    m_model = model;
}

std::unique_ptr<AskPanelSurface> AskPanelWindows::make()
{
    return std::make_unique<WindowSurface>(m_model, m_loader);
}

QWindow* AskPanelWindows::appWindow() const
{
    const auto hostable = [](QWindow* window) {
        return window && window->isVisible() && !qobject_cast<AskPanelWindow*>(window)
            && (window->flags() & Qt::WindowType_Mask) != Qt::Tool
            && (window->flags() & Qt::WindowType_Mask) != Qt::Popup;
    };
    if (QWindow* focused = QGuiApplication::focusWindow(); hostable(focused))
        return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (hostable(window))
            return window;
    }
    return nullptr;
}

void AskPanelWindows::dim(QWindow* host, bool on)
{
    auto* quick = qobject_cast<QQuickWindow*>(host);
    // Only this application's own scene can carry the dimming.
    if (!quick)
        return;
    QQuickItem* root = quick->contentItem();
    if (!on) {
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() != QLatin1String(dimmerName))
                continue;
            child->setObjectName(QString());
            auto* fade = new QPropertyAnimation(child, "opacity", child);
            fade->setDuration(200);
            fade->setEndValue(0.0);
            QObject::connect(fade, &QPropertyAnimation::finished, child, &QObject::deleteLater);
            fade->start();
        }
        return;
    }
    auto* dimmer = new AskDimmer(root, m_controller);
    dimmer->setSize(root->size());
    QObject::connect(
        root, &QQuickItem::widthChanged, dimmer, [dimmer, root] { dimmer->setSize(root->size()); });
    QObject::connect(root, &QQuickItem::heightChanged, dimmer,
        [dimmer, root] { dimmer->setSize(root->size()); });
    dimmer->setOpacity(0);
    auto* fade = new QPropertyAnimation(dimmer, "opacity", dimmer);
    fade->setDuration(250);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace lumavert
