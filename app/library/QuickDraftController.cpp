#include "app/library/QuickDraftController.h"

#include "app/dictation/PreviousApp.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/ui/HiddenPanel.h"
#include "app/ui/PanelEngine.h"
#include "app/ui/TalkKeyState.h"
#include "app/ui/X11Windows.h"
#include "base/Log.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/WindowShape.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <vector>

namespace lumavert {
namespace {

std::optional<QRect> parseFrame(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect frame(values[0], values[1], values[2], values[3]);
    if (frame.width() < QuickDraftPlacement::minimumSize.width()
        || frame.height() < QuickDraftPlacement::minimumSize.height())
        return std::nullopt;
    return frame;
}

} // namespace

QuickDraftWindow::QuickDraftWindow(bool composited, QWindow* parent)
    : QQuickWindow(parent)
    , m_composited(composited)
{
    setObjectName(DraftEditorRegistry::panelWindowName);
    setTitle(QStringLiteral("Quick draft"));
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (m_composited) {
        flags |= Qt::NoDropShadowWindowHint;
        setColor(Qt::transparent);
    }
    setFlags(flags);
    setMinimumSize(QuickDraftPlacement::minimumSize + QSize(2 * margin(), 2 * margin()));
}

QRect QuickDraftWindow::windowFrame(const QRect& panel) const
{
    return panel.adjusted(-margin(), -margin(), margin(), margin());
}

QRect QuickDraftWindow::panelFrame(const QRect& window) const
{
    return window.adjusted(margin(), margin(), -margin(), -margin());
}

void QuickDraftWindow::exposeEvent(QExposeEvent* event)
{
    QQuickWindow::exposeEvent(event);
    // A compositor that shadowed the window manager's frame before it knew the window was
    // translucent drops that shadow at this restatement.
    if (isExposed() && m_composited && !m_shadowRestated && X11Windows::display()) {
        m_shadowRestated = true;
        WindowShape::current()->refuseShadow(winId());
    }
}

void QuickDraftWindow::resizeEvent(QResizeEvent* event)
{
    QQuickWindow::resizeEvent(event);
    applyInputShape();
}

void QuickDraftWindow::applyInputShape()
{
    if (!m_composited || !handle() || !X11Windows::display())
        return;
    // Clicks on the shadow go to the window beneath.
    const double ratio = devicePixelRatio() > 0 ? devicePixelRatio() : 1;
    const QRectF panel = QRectF(panelFrame(QRect(QPoint(), size())));
    const QRect pixels = QRectF(panel.topLeft() * ratio, panel.size() * ratio).toAlignedRect();
    WindowShape::current()->set(winId(), WindowShape::Kind::input, std::vector<QRect> { pixels });
}

void QuickDraftWindow::showEvent(QShowEvent* event)
{
    // Above the others, on every workspace, out of the taskbar and pager.
    if (Display* display = X11Windows::display()) {
        const ::Window window = ::Window(winId());
        std::vector<Atom> states { XInternAtom(display, "_NET_WM_STATE_ABOVE", False),
            XInternAtom(display, "_NET_WM_STATE_STICKY", False),
            XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
            XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False) };
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
            PropModeReplace, reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
        long allDesktops = 0xFFFFFFFF;
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False),
            XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&allDesktops), 1);
        XFlush(display);
    }
    if (m_composited && X11Windows::display()) {
        // Before the map request: compositors read it when they take the window on.
        WindowShape::current()->refuseShadow(winId());
        m_shadowRestated = false;
    }
    applyInputShape();
    QQuickWindow::showEvent(event);
}

QRect QuickDraftPlacement::frame(const std::optional<QRect>& parent,
    const std::optional<QRect>& kept, const std::optional<QRect>& screenUnderPointer)
{
    const QSize size = normalSize;
    if (parent)
        return QRect(QPoint(parent->right() + 1 - size.width() - 24,
                         parent->bottom() + 1 - size.height() - 24),
            size);
    if (kept)
        return *kept;
    const QRect screen = screenUnderPointer.value_or(QRect());
    const int x = screen.x() + screen.width() / 2 - size.width() / 2;
    const int y = screen.y() + int(std::lround(0.12 * screen.height()));
    return QRect(QPoint(x, y), size);
}

QRect QuickDraftPlacement::expanded(const std::optional<QRect>& parent, const QRect& screen)
{
    if (parent)
        return parent->adjusted(40, 40, -40, -40);
    const int dx = int(std::lround(screen.width() * 0.15));
    const int dy = int(std::lround(screen.height() * 0.12));
    return screen.adjusted(dx, dy, -dx, -dy);
}

QuickDraftController::QuickDraftController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this,
        &QuickDraftController::talkKeyChanged);
    if (!m_services.clock)
        m_services.clock = &Clock::system();
    if (!m_services.defaults)
        m_services.defaults = UserDefaults::standard();
    if (m_services.previousApp)
        connect(m_services.previousApp, &PreviousApp::appChanged, this,
            &QuickDraftController::previousAppChanged);
    NotificationCenter::defaultCenter().observe(
        focusPolish, [this](const QVariant&) { emit polishRequested(); }, this);
}

QuickDraftController::~QuickDraftController()
{
    delete m_window.data();
}

void QuickDraftController::prepare()
{
    if (m_window || !makePanel())
        return;
    // At the frame a first show without a parent takes, so that the frame drawn ahead fits it.
    place(nullptr);
    HiddenPanel::prepare(*m_window);
}

void QuickDraftController::compileView()
{
    if (m_component)
        return;
    QQmlEngine& engine = viewEngine();
    m_component = std::make_unique<QQmlComponent>(&engine, QUrl(viewUrl));
    if (m_component->isError())
        qCWarning(Log::session()) << "quick draft: the panel failed to compile:"
                                  << m_component->errorString();
}

QQmlEngine& QuickDraftController::viewEngine()
{
    if (!m_services.engine && !m_ownEngine)
        m_ownEngine = std::make_unique<PanelEngine>();
    QQmlEngine& engine = (m_services.engine ? m_services.engine : m_ownEngine.get())->engine();
    LibraryModule::prepare(engine);
    return engine;
}

void QuickDraftController::toggle()
{
    if (m_window && m_window->isVisible() && m_window->isActive()) {
        putAway();
        return;
    }
    show(std::nullopt, false, nullptr);
}

void QuickDraftController::showDraft(const QString& id)
{
    show(QUuid::fromString(id), false, QGuiApplication::focusWindow());
}

bool QuickDraftController::showStored(const QString& id, QWindow* parent)
{
    const QUuid draft = QUuid::fromString(id);
    if (!m_services.model->holds(draft))
        return false;
    show(draft, false, parent);
    return true;
}

void QuickDraftController::showNew()
{
    show(std::nullopt, true, QGuiApplication::focusWindow());
}

void QuickDraftController::show(const std::optional<QUuid>& draft, bool fresh, QWindow* parent)
{
    DraftsModel& model = *m_services.model;
    model.requestFocus();
    if (draft) {
        model.select(*draft);
    } else if (fresh) {
        model.newDraft();
    } else {
        const bool recent = m_lastShownId
            && m_services.clock->monotonicMs() - m_lastShownAt
                < std::chrono::milliseconds(sameDraftWindow).count()
            && model.current().id == *m_lastShownId;
        if (!recent)
            model.newDraft();
    }
    if (!m_window && !makePanel())
        return;
    if (parent == m_window)
        parent = nullptr;
    const bool wasVisible = m_window->isVisible();
    m_openedInside = parent != nullptr;
    m_parent = parent;
    if (!wasVisible) {
        if (m_expanded) {
            m_expanded = false;
            emit expandedChanged();
        }
        m_normalFrame.reset();
        place(parent);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    model.requestFocus();
    noteShown();
}

void QuickDraftController::noteShown()
{
    m_lastShownId = m_services.model->current().id;
    m_lastShownAt = m_services.clock->monotonicMs();
}

bool QuickDraftController::makePanel()
{
    compileView();
    QQmlComponent& component = *m_component;
    auto* window = new QuickDraftWindow(
        m_services.composited ? *m_services.composited : X11Windows::compositorRuns());
    QObject* object = component.createWithInitialProperties(
        { { QStringLiteral("model"), QVariant::fromValue<QObject*>(m_services.model) },
            { QStringLiteral("controller"), QVariant::fromValue<QObject*>(this) },
            { QStringLiteral("editors"), QVariant::fromValue<QObject*>(m_services.editors) },
            { QStringLiteral("panel"), QVariant::fromValue<QObject*>(window) } });
    auto* view = qobject_cast<QQuickItem*>(object);
    if (!view) {
        qCWarning(Log::session()) << "quick draft: the panel failed to load:"
                                  << component.errorString();
        delete object;
        delete window;
        return false;
    }
    view->setParent(window);
    view->setParentItem(window->contentItem());
    const auto fill = [window, view] {
        const QRect panel = window->panelFrame(QRect(QPoint(), window->size()));
        view->setPosition(panel.topLeft());
        view->setSize(panel.size());
    };
    connect(window, &QWindow::widthChanged, view, fill);
    connect(window, &QWindow::heightChanged, view, fill);
    // The frame is kept whenever the user moves or resizes the panel, as when shown without a
    // parent it comes back there.
    connect(window, &QWindow::xChanged, this, &QuickDraftController::keepFrame);
    connect(window, &QWindow::yChanged, this, &QuickDraftController::keepFrame);
    connect(window, &QWindow::widthChanged, this, &QuickDraftController::keepFrame);
    connect(window, &QWindow::heightChanged, this, &QuickDraftController::keepFrame);
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            m_services.model->saveNow();
    });
    m_window = window;
    fill();
    return true;
}

void QuickDraftController::keepFrame()
{
    if (!m_window || !m_window->isVisible() || m_openedInside || m_expanded)
        return;
    const QRect frame = m_window->panelFrame(m_window->geometry());
    m_services.defaults->set(frameKey,
        QStringLiteral("%1 %2 %3 %4")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height()));
}

void QuickDraftController::place(QWindow* parent)
{
    std::optional<QRect> parentFrame;
    if (parent && parent->isVisible())
        parentFrame = parent->frameGeometry();
    std::optional<QRect> screen;
    const QPoint pointer = QCursor::pos();
    for (const QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->geometry().contains(pointer)) {
            screen = candidate->availableGeometry();
            break;
        }
    }
    if (!screen && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = QuickDraftPlacement::frame(
        parentFrame, parseFrame(m_services.defaults->string(frameKey)), screen);
    m_window->setGeometry(m_window->windowFrame(frame));
}

void QuickDraftController::putAway()
{
    m_services.model->saveNow();
    noteShown();
    if (m_window)
        m_window->hide();
    if (m_openedInside) {
        if (m_parent) {
            m_parent->raise();
            m_parent->requestActivate();
        }
        return;
    }
    if (m_services.previousApp && m_services.workspace) {
        if (const auto app = m_services.previousApp->app())
            m_services.workspace->activate(app->processIdentifier);
    }
}

void QuickDraftController::toggleExpanded()
{
    if (!m_window)
        return;
    QRect target;
    if (!m_expanded || !m_normalFrame) {
        m_normalFrame = m_window->geometry();
        std::optional<QRect> parentFrame;
        if (m_parent && m_parent->isVisible())
            parentFrame = m_parent->frameGeometry();
        const QScreen* screen
            = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        target = m_window->windowFrame(QuickDraftPlacement::expanded(
            parentFrame, screen ? screen->availableGeometry() : m_window->geometry()));
    } else {
        target = *m_normalFrame;
    }
    m_expanded = !m_expanded;
    emit expandedChanged();
    m_window->setGeometry(target);
}

void QuickDraftController::paste()
{
    DraftsModel& model = *m_services.model;
    model.saveNow();
    const QString text = model.selectedOrAllText();
    if (!canPaste() || model.currentBlank())
        return;
    if (m_window)
        m_window->hide();
    emit pasteRequested(text);
}

void QuickDraftController::openDrafts()
{
    if (m_window)
        m_window->hide();
    emit openDraftsRequested();
}

void QuickDraftController::setShortcutText(const QString& text)
{
    if (text == m_services.shortcutText)
        return;
    m_services.shortcutText = text;
    emit shortcutChanged();
}

QString QuickDraftController::pasteTitle() const
{
    const auto name = m_services.previousApp ? m_services.previousApp->appName() : std::nullopt;
    return name ? QStringLiteral("Paste into ") + *name : QStringLiteral("Paste");
}

bool QuickDraftController::canPaste() const
{
    return m_services.previousApp && m_services.previousApp->app().has_value();
}

QString QuickDraftController::pasteHelp() const
{
    return canPaste() ? QStringLiteral("Put this text where your cursor was (Ctrl+Enter)")
                      : QStringLiteral("Open the app you want to write in first");
}

QStringList QuickDraftController::shortcutKeys() const
{
    if (m_services.shortcutText.isEmpty())
        return { QString::fromLatin1(noShortcutKey) };
    // "Ctrl++" names the plus key: the last part is then "+" itself.
    QStringList keys = m_services.shortcutText.split(u'+');
    QStringList out;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) {
            if (i + 1 < keys.size() && keys[i + 1].isEmpty()) {
                out << QStringLiteral("+");
                ++i;
            }
            continue;
        }
        out << keys[i];
    }
    return out;
}

void QuickDraftController::openShortcutSettings()
{
    emit shortcutSettingsRequested();
}

QString QuickDraftController::talkKeyLead() const
{
    const TalkKeyWords words = TalkKeyState::shared().words(SettingsStore().hotkeyKey());
    if (words.unavailable)
        return QStringLiteral("Click the pill");
    switch (words.kind) {
    case TalkKeyKind::heldKey:
        break;
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press");
    case TalkKeyKind::desktopShortcut:
        return QStringLiteral("Press your desktop shortcut");
    }
    return QStringLiteral("Hold");
}

bool QuickDraftController::showsTalkKey() const
{
    return TalkKeyState::shared().words(SettingsStore().hotkeyKey()).namesKey();
}

} // namespace lumavert
