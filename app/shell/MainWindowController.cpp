#include "app/shell/MainWindowController.h"

#include "app/shell/WindowHost.h"
#include "app/ui/StartupTrace.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace lumavert {

MainWindowController::MainWindowController(
    WindowHost& host, PauseControl* pause, QObject* parent, std::shared_ptr<UserDefaults> defaults)
    : QObject(parent)
    , m_host(host)
    , m_defaults(defaults ? std::move(defaults) : UserDefaults::standard())
    , m_statusCard(pause)
{
    // Posted sections show the window; the settings stay unheard until the owner connects.
    connect(&m_model, &MainWindowModel::showRequested, this, [this] { show(m_model.selection()); });
}

MainWindowController::~MainWindowController()
{
    if (!m_window)
        return;
    if (m_window->isVisible())
        keepFrame();
    // The window goes before the models it binds to: left to the host, it would outlive them
    // and its bindings would read a destroyed model.
    m_window->hide();
    delete m_window.data();
}

std::optional<QSize> MainWindowController::keptSize(
    const std::optional<QString>& frame, const std::optional<QSize>& visibleScreen)
{
    if (!frame)
        return std::nullopt;
    const QStringList parts = frame->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return std::nullopt;
    bool wide = false;
    bool tall = false;
    const int width = parts.at(2).toInt(&wide);
    const int height = parts.at(3).toInt(&tall);
    if (!wide || !tall || width <= 0 || height <= 0)
        return std::nullopt;
    QSize size = QSize(width, height).expandedTo(minimumSize);
    if (visibleScreen)
        size = size.boundedTo(visibleScreen->expandedTo(minimumSize));
    return size;
}

void MainWindowController::keepFrame()
{
    const QRect frame = m_window->geometry();
    m_defaults->set(frameKey,
        QStringLiteral("%1 %2 %3 %4")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height()));
}

QSizeF MainWindowController::contentSize(const std::optional<QSizeF>& visibleScreen)
{
    const QSizeF screen = visibleScreen.value_or(QSizeF(1440, 900));
    return { std::min(screen.width() * 0.92, 1240.0), std::min(screen.height() * 0.9, 830.0) };
}

void MainWindowController::show(MainSection section)
{
    m_model.setSelection(section);
    if (!m_window) {
        m_window = m_host.open(QStringLiteral("MainWindow"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject*>(&m_model) },
                { QStringLiteral("statusCard"), QVariant::fromValue<QObject*>(&m_statusCard) },
                { QStringLiteral("pages"), m_pages } });
        if (!m_window)
            return;
        StartupTrace::mark("main window built");
        StartupTrace::markFirstFrame(*m_window, "main window drawn");
        const QScreen* screen = QGuiApplication::primaryScreen();
        const std::optional<QSizeF> free
            = screen ? std::optional<QSizeF>(screen->availableSize()) : std::nullopt;
        const std::optional<QSize> kept = keptSize(m_defaults->string(frameKey),
            screen ? std::optional<QSize>(screen->availableSize()) : std::nullopt);
        const QSize size = kept.value_or(contentSize(free).toSize());
        m_window->resize(size);
        // Kept as the window goes: on closing, before the host destroys it.
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible && m_window)
                keepFrame();
        });
        if (screen)
            m_window->setPosition(
                screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace lumavert
