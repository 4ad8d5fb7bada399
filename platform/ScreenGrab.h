#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Pictures of what the screen shows. Boxes are in the desktop's coordinates (logical pixels,
// origin at the top left of the virtual desktop), as Qt's screen geometries give them.
class ScreenGrab
{
public:
    virtual ~ScreenGrab() = default;

    // Whether this process may take pictures of the screen. X11 lets every client read the
    // screen, so its backend always answers yes.
    virtual bool permitted() const = 0;
    // The picture of `box`, `scale` image pixels per logical pixel; none when the screen cannot
    // be read there. Never asks the user anything. Main thread only.
    virtual std::optional<QImage> grab(const QRect& box, double scale) = 0;
    // Asks the desktop now whether pictures may be taken, where it asks the user (GNOME's
    // portal shows its own question): called when the user turns screen context on or asks
    // for it again in the settings, so that no question comes in the middle of a request. An
    // earlier refusal is asked again. `done` gets permitted() once answered, on the main
    // thread, unless this backend has gone meanwhile.
    virtual void askPermission(std::function<void(bool)> done)
    {
        if (done)
            done(permitted());
    }

    // The process's backend; until one is installed, one that is not permitted.
    static std::shared_ptr<ScreenGrab> current();
    static void install(std::shared_ptr<ScreenGrab> grab);
};

} // namespace lumavert
