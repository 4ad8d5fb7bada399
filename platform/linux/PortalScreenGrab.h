#pragma once

#include "platform/ScreenGrab.h"

#include <QDBusConnection>

#include <chrono>

class QThread;
class QObject;

namespace lumavert {

// Pictures of the screen through the desktop portal's Screenshot, the one way a Wayland session
// lets a client read the screen. The portal gives the whole desktop as a file; each grab asks for
// a new one, cuts the box out of it and deletes the file, which may show anything on screen.
class PortalScreenGrab final : public ScreenGrab
{
public:
    explicit PortalScreenGrab(QDBusConnection bus = QDBusConnection::sessionBus(),
        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~PortalScreenGrab() override;

    // The portal decides on each picture; a desktop that asks the user does so then. A portal
    // that let a request time out (KDE's, without Plasma's dialogs) is not asked again.
    bool permitted() const override { return !m_unanswered; }
    // Waits for the portal's answer, at most the time-out.
    std::optional<QImage> grab(const QRect& box, double scale) override;

    // The box of a picture of the whole desktop (`desktop` in logical pixels, the picture in
    // its own) at `scale` image pixels per logical pixel; none when the box is not on it.
    static std::optional<QImage> cut(
        const QImage& whole, const QRect& desktop, const QRect& box, double scale);

private:
    // The local file of a new picture of the whole desktop; none when the portal gave none.
    std::optional<QString> takeScreenshot();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    bool m_unanswered = false;
    // The portal's answers arrive here while the main thread waits.
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

} // namespace lumavert
