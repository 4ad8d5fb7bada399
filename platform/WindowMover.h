#pragma once

#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// Moves another application's top-level window, the one the window manager lists for a
// process, to a place on the screen. Used only when the user asks for it (the notepad's split
// button), never by itself.
class WindowMover
{
public:
    enum class Outcome {
        moved,
        // The process has no listed window.
        noWindow,
        // The window fills its screen; it is left alone.
        fullScreen,
        // This desktop does not let one application move another's windows.
        unsupported,
    };

    virtual ~WindowMover() = default;

    // The window's frame in screen coordinates; none when there is no such window.
    virtual std::optional<QRect> frameOf(qint32 pid) = 0;
    // Puts the process's window at `frame` (screen coordinates, frame included).
    virtual Outcome place(qint32 pid, const QRect& frame) = 0;

    // The sentence for a desktop that refuses.
    static QString unsupportedSentence();

    // The process's backend, installed at start-up; one that moves nothing until then.
    static std::shared_ptr<WindowMover> current();
    static void install(std::shared_ptr<WindowMover> mover);
};

} // namespace lumavert
