#pragma once

#include "platform/Workspace.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lumavert {

// The application the user worked in before turning to this one, so that text written here can
// be pasted back and the focus handed back. Follows every change of the active window and keeps
// the last application that qualifies: one with an id, not this application (nor another build
// of it), not a lock screen. Main thread; made once at the composition root.
class PreviousApp final : public QObject
{
    Q_OBJECT

public:
    // `ownPID`: this process; `ownBundleID`: this build's id (the defaults read both).
    explicit PreviousApp(std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID = {},
        QObject* parent = nullptr, std::optional<QString> ownBundleID = {});

    // Takes the front application now and follows the active window from then on; a second
    // call only looks again.
    void startWatching();
    // Looks at the front application now.
    void refresh();
    // The application to give the focus back to and paste into, a file manager included; none
    // before one qualified, or once it has quit.
    std::optional<Workspace::RunningApplication> app() const;
    // The name of app(); none when there is no app() or it has no name.
    std::optional<QString> appName() const;
    // The application to work against now: the front one when it qualifies and is no file
    // manager, else the last such one while it still runs.
    std::optional<Workspace::RunningApplication> current() const;
    // The front application as the user sees it. X11 has no panel that leaves another
    // application active: while one of this application's floating panels (a tool window) has
    // the focus, the application the user came from counts as the front one.
    std::optional<Workspace::RunningApplication> frontmost() const;

    bool qualifies(const Workspace::RunningApplication& application) const;
    // By desktop id or program name, compared without case.
    static bool isFileManager(const QString& bundleIdentifier);
    static bool isLockScreen(const QString& bundleIdentifier);

signals:
    void appChanged();

private:
    bool stillRuns(const std::optional<Workspace::RunningApplication>& application) const;

    std::shared_ptr<Workspace> m_workspace;
    qint32 m_ownPID;
    QString m_ownBundleID;
    std::optional<Workspace::RunningApplication> m_app;
    std::optional<Workspace::RunningApplication> m_lastNotFileManager;
    bool m_watching = false;
};

} // namespace lumavert
