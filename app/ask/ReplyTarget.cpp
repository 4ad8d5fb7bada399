#include "app/ask/ReplyTarget.h"

#include "app/ask/InkArrow.h"
#include "app/ask/OffMainThread.h"
#include "base/Log.h"
#include "platform/DesktopAppearance.h"

#include <QStringList>

#include <vector>

namespace lumavert {
namespace {

using Element = ReplyTarget::Element;
using Role = Accessibility::Role;
constexpr auto timeout = ReplyTarget::timeout;

// The ink arrow's own window; none while the desktop asks for less motion.
class InkArrowFlight final : public ReplyTarget::Arrow
{
public:
    explicit InkArrowFlight(Clock& clock)
        : m_clock(clock)
    {
    }

    QCoro::Task<> fly(
        std::optional<QPointF> from, QPointF to, std::chrono::milliseconds duration) override
    {
        const auto appearance = DesktopAppearance::current();
        const bool reduceMotion = appearance && appearance->facts().reduceMotion;
        auto flying = InkArrow::fly(from, to, duration, reduceMotion, m_clock);
        co_await flying;
    }

private:
    Clock& m_clock;
};

// What the reads on a worker found.
struct Look
{
    enum class Kind { none, already, found };
    Kind kind = Kind::none;
    Element element;
    QRectF frame;
};

class Reads
{
public:
    Reads(std::shared_ptr<AccessibilityReader> reader, Clock& clock)
        : m_reader(std::move(reader))
        , m_clock(clock)
    {
    }

    Look look(qint32 pid) const
    {
        const auto application = m_reader->application(pid, timeout);
        if (!application)
            return {};
        if (const auto focused = m_reader->focusedElement(*application, timeout)) {
            if (const auto field = describe(*focused); field && isReplyBox(*focused, *field))
                return { Look::Kind::already, *focused, field->frame };
        }
        return find(*application);
    }

    std::optional<Element> focusedElement(qint32 pid) const
    {
        const auto application = m_reader->application(pid, timeout);
        if (!application)
            return std::nullopt;
        const auto focused = m_reader->focusedElement(*application, timeout);
        if (!focused || !m_reader->role(*focused, timeout))
            return std::nullopt;
        return focused;
    }

    void grabFocus(const Element& element) const { m_reader->grabFocus(element, timeout); }

private:
    // None when the element has no role. The label is its placeholder, description and name.
    std::optional<ReplyBox::Field> describe(const Element& element) const
    {
        const auto role = m_reader->role(element, timeout);
        if (!role)
            return std::nullopt;
        QStringList label;
        if (const auto attributes = m_reader->objectAttributes(element, timeout)) {
            const QString placeholder = attributes->value(QStringLiteral("placeholder-text"));
            if (!placeholder.isEmpty())
                label << placeholder;
        }
        for (const auto& part :
            { m_reader->description(element, timeout), m_reader->name(element, timeout) }) {
            if (part && !part->isEmpty())
                label << *part;
        }
        return ReplyBox::Field { *role, label.join(QLatin1Char(' ')),
            m_reader->frame(element, timeout).value_or(QRectF()) };
    }

    bool isSettable(const Element& element) const
    {
        if (m_reader->offersEditableText(element, timeout) == true)
            return true;
        const auto states = m_reader->states(element, timeout);
        return states && states->editable;
    }

    bool isReplyBox(const Element& element, const ReplyBox::Field& field) const
    {
        if (ReplyBox::isCandidate(field))
            return true;
        // A text field that is no reply box (a search field) never counts, however editable.
        if (ReplyBox::isFieldRole(field.role) || field.role == Role::searchField
            || field.role == Role::passwordText)
            return false;
        return isSettable(element);
    }

    Look find(const Element& application) const
    {
        const auto window = m_reader->focusedWindow(application, timeout);
        if (!window)
            return {};
        const auto windowFrame = m_reader->frame(*window, timeout);
        std::vector<Element> stack { *window };
        std::vector<std::pair<Element, ReplyBox::Field>> candidates;
        const qint64 began = m_clock.monotonicMs();
        int examined = 0;
        while (!stack.empty() && examined < ReplyTarget::walkLimit
            && m_clock.monotonicMs() - began < ReplyTarget::walkTime.count()) {
            const Element element = stack.back();
            stack.pop_back();
            ++examined;
            const auto field = describe(element);
            if (field && ReplyBox::isCandidate(field)
                && field->frame.width() > ReplyTarget::narrowest
                && field->frame.height() > ReplyTarget::lowest
                && (!windowFrame || windowFrame->intersects(field->frame)) && isSettable(element)) {
                candidates.emplace_back(element, *field);
                continue;
            }
            for (const Element& child :
                m_reader->children(element, timeout).value_or(QList<Element> {}))
                stack.push_back(child);
        }
        std::optional<std::pair<int, double>> best;
        for (int i = 0; i < int(candidates.size()); ++i) {
            const auto scored = ReplyBox::fieldScore(i, candidates[size_t(i)].second);
            if (!best || scored.second > best->second)
                best = scored;
        }
        if (!best)
            return {};
        const auto& [element, field] = candidates[size_t(best->first)];
        return { Look::Kind::found, element, field.frame };
    }

    std::shared_ptr<AccessibilityReader> m_reader;
    Clock& m_clock;
};

QCoro::Task<bool> giveFocus(Reads reads, Element element, qint32 pid, Clock& clock)
{
    auto grabbing = offMainThread<bool>([reads, element] {
        reads.grabFocus(element);
        return true;
    });
    co_await grabbing;
    for (int check = 0; check < ReplyTarget::focusChecks; ++check) {
        co_await clock.sleep(ReplyTarget::focusStep);
        auto reading = offMainThread<std::optional<Element>>(
            [reads, pid] { return reads.focusedElement(pid); });
        if (co_await reading == std::optional(element))
            co_return true;
    }
    co_return false;
}

} // namespace

ReplyTarget::ReplyTarget()
    : ReplyTarget(Dependencies {})
{
}

ReplyTarget::ReplyTarget(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.reader)
        m_dependencies.reader = AccessibilityReader::current();
    if (!m_dependencies.clock)
        m_dependencies.clock = &Clock::system();
    if (!m_dependencies.arrow)
        m_dependencies.arrow = std::make_shared<InkArrowFlight>(*m_dependencies.clock);
}

QPointF ReplyTarget::arrowPoint(const QRectF& frame)
{
    return { frame.left() + 14, frame.top() + std::min(16.0, frame.height() / 2) };
}

QCoro::Task<std::optional<bool>> ReplyTarget::focusReplyBox(qint32 pid)
{
    // The backends and clock are copied: the reads outlive nothing they need.
    const Dependencies d = m_dependencies;
    const Reads reads(d.reader, *d.clock);
    auto looking = offMainThread<Look>([reads, pid] { return reads.look(pid); });
    const Look look = co_await looking;
    if (look.kind == Look::Kind::already)
        co_return false;
    if (look.kind == Look::Kind::none)
        co_return std::nullopt;

    auto flying = d.arrow->fly(std::nullopt, arrowPoint(look.frame), flight);
    auto focusing = giveFocus(reads, look.element, pid, *d.clock);
    const bool focused = co_await focusing;
    co_await flying;
    qCInfo(Log::agent()).noquote() << "reply box:" << (focused ? "focused" : "couldn't focus");
    if (!focused)
        co_return std::nullopt;
    co_return true;
}

} // namespace lumavert
