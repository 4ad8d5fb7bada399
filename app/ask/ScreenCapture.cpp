#include "app/ask/ScreenCapture.h"

#include "base/Log.h"
#include "core/agent/ScreenPick.h"
#include "core/foundation/SettingsStore.h"

#include <QBuffer>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <cmath>

namespace lumavert {
namespace {

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

bool isHidden(const Workspace::ClientWindow& window, const QString& ownBundleID, qint32 ownPID)
{
    if (ownPID > 0 && window.processIdentifier == ownPID)
        return true;
    if (ScreenPick::skipsWindow(
            unlessEmpty(window.bundleIdentifier), unlessEmpty(window.title), ownBundleID))
        return true;
    // The class names name the program even where its desktop file is not found.
    for (const QString& name : window.classNames) {
        if (ScreenPick::skipsApp(name, ownBundleID) || ScreenPick::skipsApp(name.toLower(), {}))
            return true;
    }
    return false;
}

QPointF toNative(const QPointF& point, const ScreenCapture::Display& display)
{
    const double scale
        = display.frame.width() > 0 ? display.native.width() / display.frame.width() : 1;
    return display.native.topLeft() + (point - display.frame.topLeft()) * scale;
}

} // namespace

ScreenCapture::ScreenCapture(Services services)
    : m_services(std::move(services))
{
}

std::vector<QRectF> ScreenCapture::hiddenFrames(
    const std::vector<Workspace::ClientWindow>& windows, const QString& ownBundleID, qint32 ownPID)
{
    std::vector<QRectF> frames;
    for (const Workspace::ClientWindow& window : windows) {
        if (isHidden(window, ownBundleID, ownPID))
            frames.push_back(window.frame);
    }
    return frames;
}

std::vector<QRectF> ScreenCapture::hiddenPopups(const std::vector<Workspace::ClientWindow>& popups,
    const std::vector<Workspace::ClientWindow>& windows, const QString& ownBundleID, qint32 ownPID,
    Workspace* workspace)
{
    QSet<qint32> hiddenProcesses;
    for (const Workspace::ClientWindow& window : windows) {
        if (window.processIdentifier > 0 && isHidden(window, ownBundleID, ownPID))
            hiddenProcesses.insert(window.processIdentifier);
    }
    std::vector<QRectF> frames;
    for (Workspace::ClientWindow popup : popups) {
        const qint32 pid = popup.processIdentifier;
        if (pid > 0 && popup.bundleIdentifier.isEmpty() && workspace) {
            if (const auto app = workspace->runningApplication(pid))
                popup.bundleIdentifier = app->bundleIdentifier;
        }
        if ((pid > 0 && hiddenProcesses.contains(pid)) || isHidden(popup, ownBundleID, ownPID))
            frames.push_back(popup.frame);
    }
    return frames;
}

void ScreenCapture::blackOut(QImage& image, const QRectF& native, const std::vector<QRectF>& hidden)
{
    if (image.isNull() || !(native.width() > 0) || !(native.height() > 0))
        return;
    const double sx = image.width() / native.width();
    const double sy = image.height() / native.height();
    QPainter painter(&image);
    for (const QRectF& frame : hidden) {
        const QRectF meet = frame.normalized().intersected(native);
        if (meet.isEmpty())
            continue;
        // Outward, so no edge pixel of a hidden window survives.
        const int left = int(std::floor((meet.left() - native.left()) * sx));
        const int top = int(std::floor((meet.top() - native.top()) * sy));
        const int right = int(std::ceil((meet.right() - native.left()) * sx));
        const int bottom = int(std::ceil((meet.bottom() - native.top()) * sy));
        painter.fillRect(QRect(left, top, right - left, bottom - top), Qt::black);
    }
}

QByteArray ScreenCapture::jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly)
        || !image.save(&buffer, "JPEG", jpegQuality))
        return {};
    return bytes;
}

bool ScreenCapture::overlaySharingAllowed(bool meetingRecording, bool showInScreenShares)
{
    return !meetingRecording && showInScreenShares;
}

std::optional<QRectF> ScreenCapture::windowFrame(
    qint32 pid, const std::vector<Workspace::ClientWindow>& windows) const
{
    // The topmost of the application's windows is the one it is used in.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (it->processIdentifier == pid)
            return it->frame;
    }
    return std::nullopt;
}

std::optional<ScreenCapture::Capture> ScreenCapture::capture(std::optional<qint32> pid)
{
    if (!SettingsStore().askSeesScreen())
        return std::nullopt;
    std::vector<Display> displays;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        // Qt keeps a scaled screen's origin where the window system has it.
        displays.push_back({ QRectF(geometry),
            QRectF(QPointF(geometry.topLeft()), QSizeF(geometry.size()) * ratio), ratio });
    }
    std::vector<QRectF> own;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        const QRect geometry = window->frameGeometry();
        const double ratio = window->devicePixelRatio();
        own.emplace_back(QPointF(geometry.topLeft()), QSizeF(geometry.size()) * ratio);
    }
    return capture(displays, QCursor::pos(), pid, own);
}

std::optional<ScreenCapture::Capture> ScreenCapture::capture(const std::vector<Display>& displays,
    const QPointF& pointer, std::optional<qint32> pid, const std::vector<QRectF>& ownWindows)
{
    if (!m_services.grab || !m_services.workspace || !m_services.grab->permitted()
        || displays.empty())
        return std::nullopt;
    QElapsedTimer started;
    started.start();

    std::vector<QRectF> natives;
    for (const Display& display : displays)
        natives.push_back(display.native);
    std::optional<QRectF> window;
    if (pid) {
        if (const auto windows = m_services.workspace->clientWindows())
            window = windowFrame(*pid, *windows);
    }
    const QPointF nativePointer = [&] {
        for (const Display& display : displays) {
            if (display.frame.contains(pointer))
                return toNative(pointer, display);
        }
        return toNative(pointer, displays.front());
    }();

    Capture capture;
    qint64 bytes = 0;
    for (const int index : ScreenPick::byOverlap(natives, window, nativePointer)) {
        const Display& display = displays[size_t(index)];
        // Asked anew for every display: windows come and go meanwhile.
        const auto windows = m_services.workspace->clientWindows();
        if (!windows)
            continue;
        std::optional<QImage> picture
            = m_services.grab->grab(display.frame.toRect(), display.scale);
        if (!picture || picture->isNull())
            continue;
        std::vector<QRectF> hidden
            = hiddenFrames(*windows, m_services.ownBundleID, m_services.ownPID);
        // A password manager's menus and pop-ups are in no window manager's list.
        Workspace& workspace = *m_services.workspace;
        const std::vector<QRectF> popups = hiddenPopups(workspace.unmanagedWindows(), *windows,
            m_services.ownBundleID, m_services.ownPID, &workspace);
        hidden.insert(hidden.end(), popups.begin(), popups.end());
        hidden.insert(hidden.end(), ownWindows.begin(), ownWindows.end());
        QImage image = picture->convertToFormat(QImage::Format_RGB32);
        blackOut(image, display.native, hidden);
        const auto [width, height]
            = ScreenPick::fitted(int(std::lround(display.frame.width() * display.scale)),
                int(std::lround(display.frame.height() * display.scale)), ScreenPick::maxSide);
        if (image.size() != QSize(width, height))
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray data = jpeg(image);
        if (data.isEmpty())
            continue;
        bytes += data.size();
        capture.shots.push_back(
            { ModelImage { std::move(data), QStringLiteral("image/jpeg") }, display.frame });
    }
    if (capture.shots.empty())
        return std::nullopt;
    for (int i = 0; i < int(capture.shots.size()); ++i) {
        if (const auto spot = ScreenPick::spot(pointer, capture.shots[size_t(i)].frame)) {
            capture.pointer = AgentRequest::Spot { i + 1, spot->first, spot->second };
            break;
        }
    }
    qCInfo(Log::agent()).noquote() << QStringLiteral("screen: %1 shot(s), %2 KB in %3 ms")
                                          .arg(capture.shots.size())
                                          .arg(bytes / 1024)
                                          .arg(started.elapsed());
    return capture;
}

} // namespace lumavert
