#include "app/shell/MainWindowController.h"

#include "app/shell/WindowHost.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace lumavert {

MainWindowController::MainWindowController(WindowHost& host, PauseControl* pause, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_statusCard(pause)
{
    // Posted sections show the window; an unset settings action stays a no-op until the owner
    // installs its own.
    m_model.setActions({ .openSettings = {}, .showSetup = {}, .openUpdate = {}, .show = [this] {
                            show(m_model.selection());
                        } });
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
        const QScreen* screen = QGuiApplication::primaryScreen();
        const std::optional<QSizeF> free
            = screen ? std::optional<QSizeF>(screen->availableSize()) : std::nullopt;
        const QSize size = contentSize(free).toSize();
        m_window->resize(size);
        if (screen)
            m_window->setPosition(
                screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace lumavert
