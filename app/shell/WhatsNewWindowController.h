#pragma once

#include "app/shell/UpdateInfo.h"
#include "app/shell/WhatsNewModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

namespace lumavert {

class WindowHost;

// One What's New window at a time: opening it for another build replaces its content.
class WhatsNewWindowController : public QObject
{
    Q_OBJECT
public:
    // `install` installs the waiting update.
    WhatsNewWindowController(
        WindowHost& host, std::function<void()> install, QObject* parent = nullptr);

    void show(const UpdateInfo& update, bool installable);
    QQuickWindow* window() const { return m_window; }
    WhatsNewModel& model() { return m_model; }

private:
    WindowHost& m_host;
    WhatsNewModel m_model;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
