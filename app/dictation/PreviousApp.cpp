#include "app/dictation/PreviousApp.h"

#include <QCoreApplication>

namespace lumavert {

PreviousApp::PreviousApp(
    std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID, QObject* parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_ownPID(ownPID.value_or(qint32(QCoreApplication::applicationPid())))
{
}

void PreviousApp::startWatching()
{
    if (!m_watch && m_workspace)
        m_watch = m_workspace->watchFrontmost([this] { refresh(); });
    refresh();
}

void PreviousApp::refresh()
{
    if (!m_workspace)
        return;
    const auto front = m_workspace->frontmostApplication();
    if (!front || front->processIdentifier == m_ownPID || front->processIdentifier <= 0)
        return;
    if (m_app == front)
        return;
    m_app = front;
    emit appChanged();
}

std::optional<Workspace::RunningApplication> PreviousApp::app() const
{
    if (!m_app || !m_workspace || !m_workspace->runningApplication(m_app->processIdentifier))
        return std::nullopt;
    return m_app;
}

} // namespace lumavert
