#pragma once

#include "platform/Workspace.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lumavert {

// The last application other than this one that was in front, for sending text back to where
// the user came from. Looks again each time the workspace tells of a change. Main thread.
class PreviousApp final : public QObject
{
    Q_OBJECT

public:
    // `ownPID`: this process (the default reads it).
    explicit PreviousApp(std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID = {},
        QObject* parent = nullptr);

    void startWatching();
    // Looks at the front application now.
    void refresh();
    // None when no other application was in front yet, or the last one has quit.
    std::optional<Workspace::RunningApplication> app() const;

signals:
    void appChanged();

private:
    std::shared_ptr<Workspace> m_workspace;
    qint32 m_ownPID;
    std::optional<Workspace::RunningApplication> m_app;
    Workspace::Watch m_watch;
};

} // namespace lumavert
