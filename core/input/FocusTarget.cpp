#include "core/input/FocusTarget.h"

#include "core/input/AccessibleTextInserter.h"

#include <QCoreApplication>

namespace lumavert {

FocusTarget::FocusTarget(
    Accessibility& accessibility, Workspace& workspace, std::optional<qint32> ownPID)
    : m_accessibility(accessibility)
    , m_workspace(workspace)
    , m_ownPID(ownPID.value_or(qint32(QCoreApplication::applicationPid())))
{
}

std::optional<qint32> FocusTarget::focusedPID(Accessibility::Timeout timeout)
{
    const auto focused = m_accessibility.focusedElement(timeout);
    if (!focused)
        return std::nullopt;
    return m_accessibility.processID(*focused, timeout);
}

bool FocusTarget::isStillOnTarget(qint32 pid)
{
    // With no application in front the keystrokes would go wherever the pointer or the root
    // window sends them, so only the focused element itself can vouch for the target.
    const auto frontmost = m_workspace.frontmostApplication();
    if (frontmost && frontmost->processIdentifier == pid)
        return true;
    return focusedPID(stillOnTargetTimeout) == pid;
}

std::optional<Workspace::RunningApplication> FocusTarget::current()
{
    const auto frontmost = m_workspace.frontmostApplication();
    const auto focused = focusedPID(currentTimeout);
    if (!focused)
        return frontmost;
    if (frontmost && frontmost->processIdentifier == *focused)
        return frontmost;
    if (*focused == m_ownPID)
        return frontmost;
    AccessibleTextInserter probe(m_accessibility);
    if (!probe.hasFocusedTextElement(*focused, currentTimeout))
        return frontmost;
    if (auto application = m_workspace.runningApplication(*focused))
        return application;
    return frontmost;
}

} // namespace lumavert
