#pragma once

#include "core/agent/ReplyBox.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"

#include <QPointF>
#include <QRectF>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace lumavert {

// Moves the keyboard focus into the message box of a chat window before the voice agent writes
// a reply there, never into its search field or chat list, and shows where the text will go:
// the ink arrow flies from the pointer to the box. Main thread; the tree is read on workers.
class ReplyTarget
{
public:
    // The flight of the arrow, from the pointer when `from` is none; returns once it is over.
    class Arrow
    {
    public:
        virtual ~Arrow() = default;
        virtual QCoro::Task<> fly(
            std::optional<QPointF> from, QPointF to, std::chrono::milliseconds duration)
            = 0;
    };

    struct Dependencies
    {
        // Empty: the installed reader, the ink arrow's window (none with reduce motion on) and
        // the system clock.
        std::shared_ptr<AccessibilityReader> reader;
        std::shared_ptr<Arrow> arrow;
        Clock* clock = nullptr;
    };

    using Element = AccessibilityReader::Element;
    static constexpr AccessibilityReader::Timeout timeout { 50 };
    static constexpr int walkLimit = 3000;
    static constexpr std::chrono::milliseconds walkTime { 350 };
    static constexpr int focusChecks = 6;
    static constexpr std::chrono::milliseconds focusStep { 30 };
    static constexpr std::chrono::milliseconds flight { 500 };
    // A box must be wider and taller than this.
    static constexpr double narrowest = 40;
    static constexpr double lowest = 12;

    ReplyTarget();
    explicit ReplyTarget(Dependencies dependencies);

    // False when the focus already is in a reply box; true when it was moved into one; none
    // when there is none or it would not take the focus.
    QCoro::Task<std::optional<bool>> focusReplyBox(qint32 pid);

    // Where the arrow points in a box: near its left end, a little below its top edge.
    static QPointF arrowPoint(const QRectF& frame);

private:
    Dependencies m_dependencies;
};

} // namespace lumavert
