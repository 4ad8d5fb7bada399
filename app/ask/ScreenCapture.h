#pragma once

#include "base/ModelImage.h"
#include "core/agent/AgentRequest.h"
#include "platform/ScreenGrab.h"
#include "platform/Workspace.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// JPEG pictures of the displays the user works on, sent with a model request: the display of
// the application's window, then the one the pointer is on. What must not leave the computer is
// black in them: this application's own windows, password managers and secrets applications,
// the system's password prompts, and private-browsing windows. Only the window manager's list
// of its clients tells whose pixels are whose, so without one nothing is taken. Main thread.
class ScreenCapture
{
public:
    // A display, in desktop pixels with the origin at the top left of the desktop, as this
    // process's screens give them.
    struct Display
    {
        QRectF frame;
        // Where it is in the window system's own pixels, which window frames are given in
        // (the same as `frame` unless this process scales its screens).
        QRectF native;
        // Image pixels per desktop pixel.
        double scale = 1;
    };

    struct Shot
    {
        // "image/jpeg".
        ModelImage image;
        // The display's frame, as Display::frame.
        QRectF frame;
        bool operator==(const Shot&) const = default;
    };

    struct Capture
    {
        std::vector<Shot> shots;
        // Which shot the pointer is on (1-based) and where on it, 0–1000 from the top left.
        std::optional<AgentRequest::Spot> pointer;
        bool operator==(const Capture&) const = default;
    };

    struct Services
    {
        std::shared_ptr<ScreenGrab> grab;
        std::shared_ptr<Workspace> workspace;
        QString ownBundleID;
        qint32 ownPID = 0;
    };

    static constexpr int jpegQuality = 72;

    explicit ScreenCapture(Services services);

    // The displays and pointer as the desktop has them now, this process's windows hidden;
    // nothing when the user turned the screen off for Ask, or nothing could be taken.
    std::optional<Capture> capture(std::optional<qint32> pid);
    // The same over given displays, pointer (in desktop pixels) and frames of this process's
    // own windows in the window system's pixels (also those no window manager lists, such as
    // marks and menus).
    std::optional<Capture> capture(const std::vector<Display>& displays, const QPointF& pointer,
        std::optional<qint32> pid, const std::vector<QRectF>& ownWindows);

    // The frames of the windows that no picture may show.
    static std::vector<QRectF> hiddenFrames(const std::vector<Workspace::ClientWindow>& windows,
        const QString& ownBundleID, qint32 ownPID);
    // The same for the menus and pop-ups no window manager lists: those of a hidden window's
    // process, and those whose program (by its class names or the application `workspace` says
    // its process is) is one no picture may show.
    static std::vector<QRectF> hiddenPopups(const std::vector<Workspace::ClientWindow>& popups,
        const std::vector<Workspace::ClientWindow>& windows, const QString& ownBundleID,
        qint32 ownPID, Workspace* workspace = nullptr);
    // Paints the hidden frames black on a picture of the display at `native` (frames in the
    // window system's pixels). Partly covered pixels are painted too.
    static void blackOut(QImage& image, const QRectF& native, const std::vector<QRectF>& hidden);
    static QByteArray jpeg(const QImage& image);
    // Whether other programs' screen sharing may show this application's overlays: never while
    // a meeting is recorded. Linux has no way to hide a window from them, so this is only told.
    static bool overlaySharingAllowed(bool meetingRecording, bool showInScreenShares);

private:
    std::optional<QRectF> windowFrame(
        qint32 pid, const std::vector<Workspace::ClientWindow>& windows) const;

    Services m_services;
};

} // namespace lumavert
