#include "core/input/FieldWrite.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace lumavert {

struct FieldWrite::Listener
{
    int events = 0;
    int consumed = 0;
    // The sleep of a wait for the next event, which that event ends early.
    std::optional<CancelToken> waiting;
};

FieldWrite::Seen FieldWrite::judge(const Expected& expected, const std::optional<QString>& after)
{
    if (!after)
        return Seen::unreadable;
    const QString& before = expected.before;
    const int location = std::clamp(expected.range.location, 0, int(before.size()));
    const int length = std::clamp(expected.range.length, 0, int(before.size()) - location);
    QString wanted = before;
    wanted.replace(location, length, expected.text);
    if (*after == wanted)
        return Seen::holds;
    if (*after == before)
        return Seen::unchanged;
    QString deleted = before;
    deleted.remove(location, length);
    if (length > 0 && *after == deleted)
        return Seen::deletedOnly;
    // The text at its place, whatever else the field did meanwhile.
    if (!expected.text.isEmpty() && after->mid(location, expected.text.size()) == expected.text)
        return Seen::holds;
    return Seen::changed;
}

FieldWrite::FieldWrite(Accessibility& accessibility, Clock& clock, Accessibility::Element element,
    Expected expected, Accessibility::Timeout timeout)
    : m_accessibility(accessibility)
    , m_clock(clock)
    , m_element(std::move(element))
    , m_expected(std::move(expected))
    , m_timeout(timeout)
    , m_listener(std::make_shared<Listener>())
{
    const std::weak_ptr<Listener> listener = m_listener;
    m_watch = m_accessibility.watchTextChanges(m_element, [listener] {
        if (const auto alive = listener.lock()) {
            ++alive->events;
            if (auto waiting = std::exchange(alive->waiting, std::nullopt))
                waiting->cancel();
        }
    });
}

FieldWrite::~FieldWrite()
{
    m_watch.reset();
    m_listener->waiting.reset();
}

FieldWrite::Seen FieldWrite::readAndJudge()
{
    m_lastRead = m_accessibility.value(m_element, m_timeout);
    return judge(m_expected, m_lastRead);
}

QCoro::Task<bool> FieldWrite::nextEvent(std::chrono::milliseconds wait)
{
    const std::shared_ptr<Listener> listener = m_listener;
    if (listener->events > listener->consumed) {
        listener->consumed = listener->events;
        co_return true;
    }
    if (!m_watch || wait <= std::chrono::milliseconds(0))
        co_return false;
    CancelToken sleep;
    listener->waiting = sleep;
    co_await m_clock.sleep(wait, sleep);
    listener->waiting.reset();
    const bool told = listener->events > listener->consumed;
    listener->consumed = listener->events;
    co_return told;
}

QCoro::Task<FieldWrite::Seen> FieldWrite::settle(
    std::optional<QString> after, std::chrono::milliseconds bound)
{
    m_lastRead = std::move(after);
    Seen seen = m_lastRead ? judge(m_expected, m_lastRead) : readAndJudge();
    if (landed(seen))
        co_return seen;
    const qint64 deadline = m_clock.monotonicMs() + bound.count();
    while (m_watch) {
        // A field that keeps changing (a busy page) still ends at the bound.
        const auto left = std::chrono::milliseconds(deadline - m_clock.monotonicMs());
        if (left <= std::chrono::milliseconds(0) || !co_await nextEvent(left))
            break;
        if (seen = readAndJudge(); landed(seen))
            co_return seen;
        // Told, not yet shown: one frame for the toolkit to publish what it did.
        co_await m_clock.sleep(frame);
        if (seen = readAndJudge(); landed(seen))
            co_return seen;
    }
    co_return readAndJudge();
}

QCoro::Task<bool> FieldWrite::putBack()
{
    // Only what this write took, from a field that shows just that: never over newer text.
    if (readAndJudge() != Seen::deletedOnly)
        co_return m_lastRead == m_expected.before;
    const QString& before = m_expected.before;
    const int location = std::clamp(m_expected.range.location, 0, int(before.size()));
    const int length = std::clamp(m_expected.range.length, 0, int(before.size()) - location);
    FieldWrite again(m_accessibility, m_clock, m_element,
        { *m_lastRead, { location, 0 }, before.mid(location, length) }, m_timeout);
    if (!m_accessibility.insertAt(m_element, location, before.mid(location, length), m_timeout))
        co_return false;
    const Seen seen = co_await again.settle();
    m_lastRead = again.lastRead();
    co_return seen == Seen::holds;
}

} // namespace lumavert
