#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// The running applications as the desktop shows them. Applications are named by their
// desktop-file id ("org.gnome.TextEditor"), else by their window class.
class Workspace
{
public:
    struct RunningApplication
    {
        qint32 processIdentifier = 0;
        QString bundleIdentifier;
        QString localizedName;
        bool operator==(const RunningApplication&) const = default;
    };

    virtual ~Workspace() = default;

    // The application whose window is active; nothing when no window is.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The application of a running process; nothing when the process shows no application.
    virtual std::optional<RunningApplication> runningApplication(qint32 pid) = 0;
    // The process's short name as the system reports it, raw bytes; empty when unknown.
    virtual QByteArray processName(qint32 pid) = 0;

    // The process's workspace, installed at start-up; one without applications until then.
    static std::shared_ptr<Workspace> current();
    static void install(std::shared_ptr<Workspace> workspace);
};

} // namespace lumavert
