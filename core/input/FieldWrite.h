#pragma once

#include "platform/Accessibility.h"
#include "platform/Clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace lumavert {

// One write into another application's field, judged by what the field then holds: the field's
// own text-changed events wake the check and a read decides, within a bound, never after a fixed
// sleep. Made before the write, so that no event of it is missed. Main thread only.
class FieldWrite
{
public:
    // How long a field has to tell of a write before a last read decides. Only a write that
    // did not land waits it out: one that did is seen at its event.
    static constexpr std::chrono::milliseconds settleBound { 250 };
    // A paste lands after the target has read the clipboard and turned its loop.
    static constexpr std::chrono::milliseconds pasteBound { 250 };
    // A toolkit may publish its text a frame after telling of it.
    static constexpr std::chrono::milliseconds frame { 16 };

    enum class Seen {
        // The new text is in.
        holds,
        // The field changed, not quite as written (a toolkit that shapes what it takes): the
        // text went in and is never written again.
        changed,
        // The field kept its text.
        unchanged,
        // The replaced text went and nothing came in its place.
        deletedOnly,
        // The field can't be read.
        unreadable,
    };

    // What the write is to do: `range` (UTF-16 units) of `before` replaced by `text`.
    struct Expected
    {
        QString before;
        Accessibility::Range range;
        QString text;
    };

    // Whether `after` shows the write.
    static Seen judge(const Expected& expected, const std::optional<QString>& after);
    // Whether the write is done with: it landed or the field said how it ended.
    static bool landed(Seen seen) { return seen == Seen::holds || seen == Seen::changed; }

    FieldWrite(Accessibility& accessibility, Clock& clock, Accessibility::Element element,
        Expected expected, Accessibility::Timeout timeout);
    ~FieldWrite();
    FieldWrite(const FieldWrite&) = delete;
    FieldWrite& operator=(const FieldWrite&) = delete;

    // After the write: the first read that shows it, woken by the field's events, else the read
    // at `bound`. `after` is a read the write came with, when it did.
    QCoro::Task<Seen> settle(
        std::optional<QString> after = std::nullopt, std::chrono::milliseconds bound = settleBound);
    // The field's text as last read.
    const std::optional<QString>& lastRead() const { return m_lastRead; }

    // Puts back what a lone delete took, where it was; whether the field then holds what it
    // held before the write.
    QCoro::Task<bool> putBack();

    const Expected& expected() const { return m_expected; }

private:
    struct Listener;
    // Whether an event came before `wait` ran out.
    QCoro::Task<bool> nextEvent(std::chrono::milliseconds wait);
    Seen readAndJudge();

    Accessibility& m_accessibility;
    Clock& m_clock;
    Accessibility::Element m_element;
    Expected m_expected;
    Accessibility::Timeout m_timeout;
    std::shared_ptr<Listener> m_listener;
    Accessibility::TextChangeWatch m_watch;
    std::optional<QString> m_lastRead;
};

} // namespace lumavert
