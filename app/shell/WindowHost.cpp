#include "app/shell/WindowHost.h"

#include "app/shell/ShellModule.h"
#include "app/writing/settings/WritingSettingsModule.h"
#include "base/Log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace lumavert {

WindowHost::WindowHost(QObject* parent)
    : QObject(parent)
{
}

WindowHost::~WindowHost() = default;

QQuickWindow* WindowHost::open(const QString& type, const QVariantMap& properties)
{
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        ShellModule::prepare(*m_engine);
        WritingSettingsModule::prepare(*m_engine);
    }
    QQmlComponent component(m_engine.get());
    component.setData("import Lumavert.Shell\n" + type.toUtf8() + " {}\n", QUrl());
    QObject* object = component.createWithInitialProperties(properties);
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        qCWarning(Log::ui()).noquote()
            << "Couldn't make the window" << type << ":" << component.errorString();
        delete object;
        if (m_open == 0)
            m_engine.reset();
        return nullptr;
    }
    ++m_open;
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible)
            release(window);
    });
    window->show();
    return window;
}

void WindowHost::release(QQuickWindow* window)
{
    if (window->property("lumavertReleased").toBool())
        return;
    window->setProperty("lumavertReleased", true);
    emit windowClosed(window);
    --m_open;
    // The engine goes after its last window, once that window's own events are done.
    QPointer<WindowHost> host(this);
    window->deleteLater();
    connect(window, &QObject::destroyed, this, [host] {
        if (host && host->m_open == 0)
            host->m_engine.reset();
    });
}

} // namespace lumavert
