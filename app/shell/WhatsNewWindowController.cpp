#include "app/shell/WhatsNewWindowController.h"

#include "app/shell/WindowHost.h"

#include <QQuickWindow>

namespace lumavert {

WhatsNewWindowController::WhatsNewWindowController(WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    QPointer<WhatsNewWindowController> self(this);
    m_model.setActions({ .close =
                             [self] {
                                 if (self && self->m_window)
                                     self->m_window->close();
                             },
        .install =
            [self] {
                if (self)
                    emit self->installRequested();
            } });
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
