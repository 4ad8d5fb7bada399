#include "app/shell/WhatsNewWindowController.h"

#include "app/shell/WindowHost.h"

#include <QQuickWindow>

namespace lumavert {

WhatsNewWindowController::WhatsNewWindowController(WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    connect(&m_model, &WhatsNewModel::closeRequested, this, [this] {
        if (m_window)
            m_window->close();
    });
    connect(&m_model, &WhatsNewModel::installRequested, this,
        &WhatsNewWindowController::installRequested);
}

void WhatsNewWindowController::show(const UpdateInfo& update, bool installable)
{
    m_model.setContent(update, installable);
    if (!m_window)
        m_window = m_host.open(QStringLiteral("WhatsNewWindow"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject*>(&m_model) } });
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace lumavert
