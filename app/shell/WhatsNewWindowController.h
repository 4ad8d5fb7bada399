#pragma once

#include "app/shell/UpdateInfo.h"
#include "app/shell/WhatsNewModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace lumavert {

class WindowHost;

// One What's New window at a time: opening it for another build replaces its content.
class WhatsNewWindowController : public QObject
{
    Q_OBJECT
public:
    explicit WhatsNewWindowController(WindowHost& host, QObject* parent = nullptr);

    void show(const UpdateInfo& update, bool installable);
    QQuickWindow* window() const { return m_window; }
    WhatsNewModel& model() { return m_model; }

signals:
    // The window's button: the waiting update is to be installed.
    void installRequested();

private:
    WindowHost& m_host;
    WhatsNewModel m_model;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
