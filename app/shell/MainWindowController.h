#pragma once

#include "app/shell/MainWindowModel.h"
#include "app/shell/StatusCardModel.h"
#include "core/foundation/MainSection.h"
#include "platform/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSizeF>

#include <memory>
#include <optional>

namespace lumavert {

class PauseControl;
class WindowHost;

// Opens the main window at a section. The model lives as long as the controller, so the last
// selection survives closing; the window itself is made on showing and destroyed on closing.
// The size the user gave it is kept in the defaults and comes back, centred, the next time.
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    // Empty defaults: the standard ones.
    MainWindowController(WindowHost& host, PauseControl* pause, QObject* parent = nullptr,
        std::shared_ptr<UserDefaults> defaults = nullptr);
    ~MainWindowController() override;

    // Where the window's frame is kept, "x y width height", under its autosave name.
    static inline const QString frameKey = QStringLiteral("NSWindow Frame LumavertMainWindow3");
    static constexpr QSize minimumSize { 860, 580 };

    // 92 % of the screen's free width and 90 % of its height, at most 1240 × 830; without a
    // screen, the figure for a 1440 × 900 one.
    static QSizeF contentSize(const std::optional<QSizeF>& visibleScreen);
    // The kept size, within the minimum and the screen's free area; none when nothing usable
    // is kept.
    static std::optional<QSize> keptSize(
        const std::optional<QString>& frame, const std::optional<QSize>& visibleScreen);

    MainWindowModel& model() { return m_model; }
    QQuickWindow* window() const { return m_window; }

    void show(MainSection section);
    // Also given to a window already open, which shows them from its next section change.
    void setPages(const QVariantMap& pages)
    {
        m_pages = pages;
        if (m_window)
            m_window->setProperty("pages", pages);
    }

private:
    void keepFrame();

    WindowHost& m_host;
    std::shared_ptr<UserDefaults> m_defaults;
    MainWindowModel m_model;
    StatusCardModel m_statusCard;
    QVariantMap m_pages;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
