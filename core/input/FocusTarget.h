#pragma once

#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <chrono>
#include <optional>

namespace lumavert {

// Finds the application that really holds the keyboard focus at the start of a dictation, and
// tells at the end of one whether the target still holds it. Main thread only.
class FocusTarget
{
public:
    static constexpr std::chrono::milliseconds currentTimeout { 250 };
    static constexpr std::chrono::milliseconds stillOnTargetTimeout { 1000 };

    // `ownPID` is this process (the default reads it).
    FocusTarget(
        Accessibility& accessibility, Workspace& workspace, std::optional<qint32> ownPID = {});

    std::optional<Workspace::RunningApplication> current();
    std::optional<qint32> focusedPID(Accessibility::Timeout timeout);
    bool isStillOnTarget(qint32 pid);

private:
    Accessibility& m_accessibility;
    Workspace& m_workspace;
    qint32 m_ownPID;
};

} // namespace lumavert
