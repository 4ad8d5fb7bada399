#pragma once

#include "app/shell/MainSection.h"
#include "app/shell/MainWindowModel.h"
#include "app/shell/StatusCardModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSizeF>

#include <optional>

namespace lumavert {

class PauseControl;
class WindowHost;

// Opens the main window at a section. The model lives as long as the controller, so the last
// selection survives closing; the window itself is made on showing and destroyed on closing.
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    MainWindowController(WindowHost& host, PauseControl* pause, QObject* parent = nullptr);

    // 92 % of the screen's free width and 90 % of its height, at most 1240 × 830; without a
    // screen, the figure for a 1440 × 900 one.
    static QSizeF contentSize(const std::optional<QSizeF>& visibleScreen);

    MainWindowModel& model() { return m_model; }
    QQuickWindow* window() const { return m_window; }

    void show(MainSection section);
    void setPages(const QVariantMap& pages) { m_pages = pages; }

private:
    WindowHost& m_host;
    MainWindowModel m_model;
    StatusCardModel m_statusCard;
    QVariantMap m_pages;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
