#pragma once

#include "platform/Workspace.h"
#include "platform/linux/AtspiBus.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <vector>

namespace lumavert {

class AtspiActivationEvents;

// The frontmost application in a Wayland session, where the X server (Xwayland) sees only its
// own windows: an active X11 window still names itself, else the active frame on the AT-SPI bus
// does, with the process that owns it (every toolkit tells AT-SPI which of its windows is
// active, on every desktop). Window lists, titles and activation stay the X server's.
class AtspiWorkspace final : public Workspace
{
    Q_OBJECT
public:
    // `x11`: the X server's workspace, asked first; null for AT-SPI alone. An empty address
    // asks the session bus for the AT-SPI bus. `ownPid`: the process whose accessible
    // applications are never asked over the bus (this one unless told).
    explicit AtspiWorkspace(std::shared_ptr<Workspace> x11, const QString& busAddress = {},
        std::optional<qint32> ownPid = std::nullopt);
    ~AtspiWorkspace() override;

    bool isConnected() const { return m_bus.isConnected(); }

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<quint64> frontmostWindow() override;
    // True while the active window is one only AT-SPI knows.
    bool frontmostWindowUnplaced() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    QByteArray processName(qint32 pid) override;
    std::vector<WindowInfo> onScreenWindows() override;
    std::optional<std::vector<ClientWindow>> clientWindows() override;
    std::vector<ClientWindow> unmanagedWindows() override;
    // The X server's, else the AT-SPI name of the active frame when it is the application's.
    std::optional<QString> windowTitle(const QString& bundleIdentifier) override;
    bool activate(qint32 pid) override;

protected:
    // frontmostChanged tells AT-SPI's window activations and deactivations, and from its first
    // connection on, the X server's changes.
    void connectNotify(const QMetaMethod& signal) override;

private:
    friend class AtspiActivationEvents;
    using Element = Accessibility::Element;

    struct ActiveFrame
    {
        Element frame;
        qint32 pid = 0;
        QString applicationName;
    };

    std::optional<ActiveFrame> activeFrame();
    std::optional<ActiveFrame> describe(const Element& frame);
    std::optional<qint32> processOf(const QString& service);
    RunningApplication applicationOf(const ActiveFrame& frame);
    void activationChanged(const Element& frame, bool active);

    std::shared_ptr<Workspace> m_x11;
    AtspiBus m_bus;
    // This process answers the bus on its main thread: asked from there it can't answer, and
    // every look waits for it meanwhile. Its frames are known from their events alone.
    qint32 m_ownPid;
    std::mutex m_mutex;
    // The frame the bus last said became active; under m_mutex.
    std::optional<Element> m_lastActivated;
    QHash<QString, qint32> m_processes;
    // Main thread.
    std::unique_ptr<AtspiActivationEvents> m_events;
    bool m_followsX11 = false;
};

} // namespace lumavert
