#pragma once

#include "platform/WindowMover.h"

#include <QHash>

#include <vector>

namespace lumavert {

// Windows by process, as the test lays them out; every place asked for is recorded.
class FakeWindowMover final : public WindowMover
{
public:
    struct Window
    {
        QRect frame;
        bool fullScreen = false;
    };
    struct Placed
    {
        qint32 pid = 0;
        QRect frame;
        bool operator==(const Placed&) const = default;
    };

    QHash<qint32, Window> windows;
    bool supported = true;
    std::vector<Placed> placed;

    std::optional<QRect> frameOf(qint32 pid) override
    {
        if (!supported || !windows.contains(pid))
            return std::nullopt;
        return windows.value(pid).frame;
    }
    Outcome place(qint32 pid, const QRect& frame) override
    {
        if (!supported)
            return Outcome::unsupported;
        if (!windows.contains(pid))
            return Outcome::noWindow;
        Window& window = windows[pid];
        if (window.fullScreen)
            return Outcome::fullScreen;
        window.frame = frame;
        placed.push_back({ pid, frame });
        return Outcome::moved;
    }
};

} // namespace lumavert
