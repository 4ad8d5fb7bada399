#pragma once

#include "platform/Workspace.h"

#include <map>
#include <utility>
#include <vector>

namespace lumavert {

// Running applications set by the test; one of them, or none, in front.
class FakeWorkspace final : public Workspace
{
    Q_OBJECT
public:
    // Adds (or replaces) a running application.
    void add(const RunningApplication& application)
    {
        m_running[application.processIdentifier] = application;
    }
    // Tells its receivers, as the desktop does when the active window changes.
    void setFrontmost(std::optional<qint32> pid)
    {
        m_frontmost = pid;
        emit frontmostChanged();
    }
    // Receivers connected to frontmostChanged.
    int frontmostWatches() const { return receivers(SIGNAL(frontmostChanged())); }
    void setProcessName(qint32 pid, QByteArray name) { m_names[pid] = std::move(name); }
    int frontmostQueries() const { return m_frontmostQueries; }
    // Front to back.
    void setOnScreenWindows(std::vector<WindowInfo> windows) { m_windows = std::move(windows); }
    // Bottom to top; nothing: no window manager lists its clients.
    std::optional<std::vector<ClientWindow>> clients;
    std::optional<std::vector<ClientWindow>> clientWindows() override { return clients; }
    std::vector<ClientWindow> unmanaged;
    std::vector<ClientWindow> unmanagedWindows() override { return unmanaged; }

    // An application that comes to the front once `queries` more questions have been asked,
    // unseen by the receivers.
    void setFrontmostAfterQueries(int queries, qint32 pid)
    {
        m_frontmostAfter = std::pair(m_frontmostQueries + queries, pid);
    }
    // Whether activate() is answered, and what it does; by default it brings the app in front.
    bool activationWorks = true;
    bool activationMovesFront = true;
    std::vector<qint32> activations;
    void remove(qint32 pid) { m_running.erase(pid); }
    // Window titles by application id.
    std::map<QString, QString> titles;

    std::optional<QString> windowTitle(const QString& bundleIdentifier) override
    {
        const auto found = titles.find(bundleIdentifier);
        if (found == titles.end())
            return std::nullopt;
        return found->second;
    }

    bool activate(qint32 pid) override
    {
        activations.push_back(pid);
        if (activationWorks && activationMovesFront)
            setFrontmost(pid);
        return activationWorks;
    }

    std::optional<RunningApplication> frontmostApplication() override
    {
        ++m_frontmostQueries;
        if (m_frontmostAfter && m_frontmostQueries >= m_frontmostAfter->first) {
            m_frontmost = m_frontmostAfter->second;
            m_frontmostAfter.reset();
        }
        return m_frontmost ? runningApplication(*m_frontmost) : std::nullopt;
    }

    std::optional<RunningApplication> runningApplication(qint32 pid) override
    {
        auto found = m_running.find(pid);
        if (found == m_running.end())
            return std::nullopt;
        return found->second;
    }

    QByteArray processName(qint32 pid) override
    {
        auto found = m_names.find(pid);
        return found == m_names.end() ? QByteArray() : found->second;
    }

    std::vector<WindowInfo> onScreenWindows() override { return m_windows; }

    std::optional<quint64> frontWindow;
    std::optional<quint64> frontmostWindow() override { return frontWindow; }

    bool frontUnplaced = false;
    bool frontmostWindowUnplaced() override { return frontUnplaced; }

    // Every window of this process asked back to its place; answered with `placesWindows`.
    std::vector<std::pair<QString, QPoint>> placeRequests;
    bool placesWindows = true;
    bool placeOwnWindow(const QString& title, const QPoint& at) override
    {
        placeRequests.emplace_back(title, at);
        return placesWindows;
    }

    std::map<qint32, QRectF> surfaces;
    std::optional<QRectF> windowSurface(qint32 pid) override
    {
        const auto found = surfaces.find(pid);
        return found == surfaces.end() ? std::nullopt : std::optional<QRectF>(found->second);
    }

private:
    std::map<qint32, RunningApplication> m_running;
    std::map<qint32, QByteArray> m_names;
    std::vector<WindowInfo> m_windows;
    std::optional<qint32> m_frontmost;
    int m_frontmostQueries = 0;
    std::optional<std::pair<int, qint32>> m_frontmostAfter;
};

} // namespace lumavert
