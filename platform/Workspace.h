#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The running applications as the desktop shows them. Applications are named by their
// desktop-file id ("org.gnome.TextEditor"), else by their window class. Lives on the main
// thread.
class Workspace : public QObject
{
    Q_OBJECT
public:
    struct RunningApplication
    {
        qint32 processIdentifier = 0;
        QString bundleIdentifier;
        QString localizedName;
        bool operator==(const RunningApplication&) const = default;
    };

    // A window on screen. Layer 0 holds ordinary application windows; panels, docks, menus and
    // windows kept above others are on higher layers. The frame is in desktop pixels with the
    // origin at the top left of the whole desktop.
    struct WindowInfo
    {
        qint32 processIdentifier = 0;
        int layer = 0;
        QRectF frame;
        bool operator==(const WindowInfo&) const = default;
    };

    // A window the window manager lists as its client, for readers that must know whose it is.
    struct ClientWindow
    {
        // 0 when the window names no process.
        qint32 processIdentifier = 0;
        // As applications are named; empty when unknown.
        QString bundleIdentifier;
        // The window's class names (instance and class), which name its program too.
        QStringList classNames;
        QString title;
        // Desktop pixels, origin at the top left of the desktop, the window manager's frame
        // around the window included.
        QRectF frame;
        // The window's id on the display (an X11 window); 0 when unknown.
        quint64 window = 0;
        // The window's own area, without the window manager's frame; empty when unknown.
        QRectF clientFrame {};
        bool operator==(const ClientWindow&) const = default;
    };

    using QObject::QObject;
    ~Workspace() override = default;

    // The application whose window is active; nothing when no window is.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The active window's id on the display; nothing when no window is or the desktop does
    // not tell.
    virtual std::optional<quint64> frontmostWindow() { return std::nullopt; }
    // Whether the active window is one whose place on the desktop nobody may read (a native
    // Wayland window): no list of windows holds it, and the extents of its elements are
    // relative to the window itself.
    virtual bool frontmostWindowUnplaced() { return false; }
    // Where the desktop shows the surface of the process's active window, the corner a native
    // Wayland window counts its elements' extents from; nothing when the desktop does not tell.
    virtual std::optional<QRectF> windowSurface(qint32 pid)
    {
        (void)pid;
        return std::nullopt;
    }
    // The application of a running process; nothing when the process shows no application.
    virtual std::optional<RunningApplication> runningApplication(qint32 pid) = 0;
    // The process's short name as the system reports it, raw bytes; empty when unknown.
    virtual QByteArray processName(qint32 pid) = 0;
    // The windows on screen, front to back; empty when the desktop does not tell.
    virtual std::vector<WindowInfo> onScreenWindows() { return {}; }
    // The window manager's client windows that are on screen, bottom to top; nothing when no
    // window manager lists its clients.
    virtual std::optional<std::vector<ClientWindow>> clientWindows() { return std::nullopt; }
    // The windows on screen that no window manager lists (menus, pop-ups and tooltips, which
    // place themselves), bottom to top: process, class names and frame where they tell them.
    virtual std::vector<ClientWindow> unmanagedWindows() { return {}; }
    // The title of the application's window: its active window when that is the application's,
    // else its top-most one; nothing when it shows no window or the desktop does not tell. The id
    // is compared without case, and also names its variants ("firefox" finds "firefox-esr").
    virtual std::optional<QString> windowTitle(const QString& bundleIdentifier)
    {
        (void)bundleIdentifier;
        return std::nullopt;
    }
    // Asks the desktop to bring the application's window to the front. True when the request
    // was sent; whether it came true shows in frontmostApplication() later.
    virtual bool activate(qint32 pid)
    {
        (void)pid;
        return false;
    }

    // Puts a shown window of this process, named by its title, with its top-left corner at `at`,
    // on a desktop that places windows itself whatever they ask (sway centres every floating
    // one at each resize). False where windows place themselves, or the desktop refused.
    virtual bool placeOwnWindow(const QString& title, const QPoint& at)
    {
        (void)title;
        (void)at;
        return false;
    }

    // The process's workspace, installed at start-up; one without applications until then.
    static std::shared_ptr<Workspace> current();
    static void install(std::shared_ptr<Workspace> workspace);

signals:
    // On the main thread, soon after the frontmost application may have changed; the receiver
    // asks frontmostApplication() then. A backend may follow the desktop only once this is
    // connected; one that can tell nothing never emits it.
    void frontmostChanged();
};

} // namespace lumavert
