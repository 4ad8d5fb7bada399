#pragma once

#include "platform/Workspace.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// The workspace on sway: everything from `inner` (AT-SPI's, the X server's inside it), except
// what only sway knows of native Wayland windows, asked over its IPC socket: where a window's
// surface is, and bringing a window to the front.
class SwayWorkspace final : public Workspace
{
    Q_OBJECT
public:
    // `socket`: sway's IPC socket (SWAYSOCK by default); none leaves everything to `inner`.
    explicit SwayWorkspace(
        std::shared_ptr<Workspace> inner, std::optional<QString> socket = std::nullopt);

    // The surface of the process's window in sway's tree (`get_tree`'s answer): its focused one,
    // else its first; nothing when the tree holds none.
    static std::optional<QRectF> surfaceIn(const QByteArray& tree, qint32 pid);
    // One exchange with sway; the answer's payload, nothing when sway did not answer in time.
    std::optional<QByteArray> ask(quint32 type, const QByteArray& payload) const;

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<quint64> frontmostWindow() override;
    bool frontmostWindowUnplaced() override;
    std::optional<QRectF> windowSurface(qint32 pid) override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    QByteArray processName(qint32 pid) override;
    std::vector<WindowInfo> onScreenWindows() override;
    std::optional<std::vector<ClientWindow>> clientWindows() override;
    std::vector<ClientWindow> unmanagedWindows() override;
    std::optional<QString> windowTitle(const QString& bundleIdentifier) override;
    // sway's focus command for the process's windows, X11 and native alike.
    bool activate(qint32 pid) override;
    bool placeOwnWindow(const QString& title, const QPoint& at) override;
    // The command that puts this process's window titled `title` at `at`; quotes and
    // backslashes in the title are escaped, its other characters matched as themselves.
    static QString placeCommand(qint32 pid, const QString& title, const QPoint& at);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    // A command run by sway; true when sway says it did it.
    bool run(const QString& command) const;

    std::shared_ptr<Workspace> m_inner;
    QString m_socket;
    bool m_follows = false;
};

} // namespace lumavert
