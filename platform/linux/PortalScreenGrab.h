#pragma once

#include "platform/ScreenGrab.h"

#include <QDBusConnection>

#include <chrono>
#include <memory>

class QThread;
class QObject;

namespace lumavert {

// Pictures of the screen through the desktop portal's Screenshot, the one way a Wayland session
// lets a client read the screen. The portal gives the whole desktop as a file; each grab asks for
// a new one, cuts the box out of it and deletes the file, which may show anything on screen.
class PortalScreenGrab final : public ScreenGrab
{
public:
    // `asksFirst`: the desktop's portal asks the user before the first picture (GNOME's). Its
    // question would stop a request half-way, so there pictures are taken only once the user
    // has said yes from askPermission(), in this run or an earlier one.
    explicit PortalScreenGrab(QDBusConnection bus = QDBusConnection::sessionBus(),
        std::chrono::milliseconds timeout = std::chrono::seconds(5), bool asksFirst = false);
    ~PortalScreenGrab() override;

    // The portal decides on each picture. A portal that refused one, or let a request time out
    // (KDE's, without Plasma's dialogs), is not asked again in this run, so the user's no is
    // not asked again in every request; askPermission() asks again.
    bool permitted() const override;
    // Waits for the portal's answer, at most the time-out.
    std::optional<QImage> grab(const QRect& box, double scale) override;
    // Takes one picture for the question's sake, without waiting on the main thread.
    void askPermission(std::function<void(bool)> done) override;

    // The defaults key that remembers the desktop's yes, for a desktop that asks first.
    static constexpr const char* grantedKey = "screenshotPortalGranted";

    struct State;

    // The box of a picture of the whole desktop (`desktop` in logical pixels, the picture in
    // its own) at `scale` image pixels per logical pixel; none when the box is not on it.
    static std::optional<QImage> cut(
        const QImage& whole, const QRect& desktop, const QRect& box, double scale);

private:
    // The local file of a new picture of the whole desktop; none when the portal gave none.
    std::optional<QString> takeScreenshot();
    void startThread();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    bool m_asksFirst = false;
    // Shared with the requests on the grab's thread, which may outlive this.
    std::shared_ptr<State> m_state;
    // The portal's answers arrive here while the main thread waits.
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

} // namespace lumavert
