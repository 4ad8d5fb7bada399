#pragma once

#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Which parts of one of our own windows the display shows and passes clicks to, and whether a
// compositor draws its own shadow under it. Window ids are the display's.
class WindowShape
{
public:
    enum class Kind {
        // What is drawn: the rest of the window is not there, for the eye nor for shadows.
        bounding,
        // What takes clicks: they fall through everywhere else.
        input,
    };

    virtual ~WindowShape() = default;

    // Rectangles in the window's device pixels (none of them: nothing); none: the whole window.
    virtual void set(quint64 window, Kind kind, const std::optional<std::vector<QRect>>& region)
        = 0;
    // Asks compositors that shadow every window to leave this one, which draws its own, alone:
    // before the window is mapped, where they read it then, and again once it is on screen,
    // where one shadowed the window manager's frame before it knew the window was translucent.
    virtual void refuseShadow(quint64 window) = 0;

    // The process's backend, installed at start-up; one that shapes nothing until then.
    static std::shared_ptr<WindowShape> current();
    static void install(std::shared_ptr<WindowShape> shape);
};

} // namespace lumavert
