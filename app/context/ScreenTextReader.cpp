#include "app/context/ScreenTextReader.h"

#include "base/PrivateApps.h"

#include <QSet>

namespace lumavert {
namespace {

bool isTextRole(Accessibility::Role role)
{
    using Role = Accessibility::Role;
    return role == Role::staticText || role == Role::textArea || role == Role::terminal
        || role == Role::textField;
}

bool isColumnRole(Accessibility::Role role)
{
    using Role = Accessibility::Role;
    return role == Role::list || role == Role::scrollArea || role == Role::table
        || role == Role::outline;
}

qsizetype lengthOf(const QString& text)
{
    return text.toUcs4().size();
}

QString firstCodePoints(const QString& text, qsizetype limit)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= limit)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), limit);
}

// An element's text, or its title read as a chat message with the side of its sender.
std::optional<std::pair<QString, std::optional<QString>>> elementText(AccessibilityReader& reader,
    const AccessibilityReader::Element& element, std::chrono::milliseconds timeout)
{
    // Embedded objects (a link inside a paragraph) stand in the text as U+FFFC.
    auto value = reader.text(element, 0, -1, timeout);
    if (value)
        value->remove(QChar(0xFFFC));
    if (const auto text = ConversationScope::cleanText(value))
        return std::make_pair(*text, std::optional<QString> {});
    if (const auto message = ConversationScope::clean(reader.name(element, timeout))) {
        return std::make_pair(message->first,
            std::optional<QString>(
                message->second ? ConversationScope::rightTag : ConversationScope::leftTag));
    }
    return std::nullopt;
}

} // namespace

struct ScreenTextReader::Call
{
    qint64 startedMs = 0;
    int elements = 0;
    QRectF window;
    QRectF pane;
    std::optional<Element> skip;
};

ScreenTextReader::ScreenTextReader()
    : ScreenTextReader(Dependencies {})
{
}

ScreenTextReader::ScreenTextReader(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.reader)
        m_dependencies.reader = AccessibilityReader::current();
    if (!m_dependencies.workspace)
        m_dependencies.workspace = Workspace::current();
}

bool ScreenTextReader::withinLimits(const Call& call) const
{
    return call.elements < elementLimit && m_clock.monotonicMs() - call.startedMs < timeLimitMs;
}

QString ScreenTextReader::read(qint32 pid) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    const auto timeout = messagingTimeout;
    if (const auto running = m_dependencies.workspace->runningApplication(pid);
        running && ContextHints::isPrivateApp(running->bundleIdentifier))
        return {};

    Call call;
    call.startedMs = m_clock.monotonicMs();
    const auto application = reader.application(pid, timeout);
    if (!application)
        return {};
    const auto window = reader.focusedWindow(*application, timeout);
    if (!window)
        return {};
    const auto windowFrame = reader.frame(*window, timeout);
    if (!windowFrame)
        return {};
    call.window = *windowFrame;

    // The pane: the nearest ancestor of the focused element that is most of the window tall.
    const auto focused = reader.focusedElement(*application, timeout);
    std::vector<Element> chain;
    bool focusedIsWebArea = false;
    if (focused) {
        focusedIsWebArea = reader.role(*focused, timeout) == Accessibility::Role::webArea;
        if (focusedIsWebArea) {
            chain.push_back(*focused);
        } else {
            call.skip = *focused;
            Element current = *focused;
            while (int(chain.size()) < ancestorLimit) {
                const auto parent = reader.parent(current, timeout);
                if (!parent)
                    break;
                chain.push_back(*parent);
                current = *parent;
                if (*parent == *window)
                    break;
                if (reader.role(*parent, timeout) == Accessibility::Role::webArea)
                    break;
            }
        }
    }
    if (chain.empty())
        chain.push_back(*window);
    std::vector<double> heights;
    for (const Element& element : chain)
        heights.push_back(reader.frame(element, timeout).value_or(QRectF()).height());
    Element pane = chain.at(
        size_t(ConversationScope::tallChildIndex(heights, call.window.height()).value_or(0)));

    if (pane == *window && focused && !focusedIsWebArea) {
        if (const auto focusedFrame = reader.frame(*focused, timeout)) {
            std::vector<Element> columns;
            std::vector<QRectF> frames;
            for (const Element& child :
                reader.children(*window, timeout).value_or(QList<Element> {})) {
                const auto role = reader.role(child, timeout);
                if (!role || !isColumnRole(*role))
                    continue;
                columns.push_back(child);
                frames.push_back(reader.frame(child, timeout).value_or(QRectF()));
            }
            if (const auto index
                = ConversationScope::paneIndex(frames, *focusedFrame, call.window.height()))
                pane = columns.at(size_t(*index));
        }
    }
    call.pane = reader.frame(pane, timeout).value_or(call.window);

    Collector collector;
    std::vector<Line> visible = walk(pane, Line::Place::visible, characterBudget, &collector, call);
    qint64 budget = characterBudget;
    for (const Line& line : visible)
        budget -= lengthOf(line.text) + 1;

    std::vector<Line> above;
    for (auto it = collector.above.crbegin(); it != collector.above.crend(); ++it) {
        if (budget <= 0 || !withinLimits(call))
            continue;
        auto lines = walk(*it, Line::Place::above, int(budget), nullptr, call);
        for (const Line& line : lines)
            budget -= lengthOf(line.text) + 1;
        above.insert(above.begin(), lines.begin(), lines.end());
    }
    std::vector<Line> below;
    for (const Element& element : collector.below) {
        if (budget <= 0 || !withinLimits(call))
            continue;
        auto lines = walk(element, Line::Place::below, int(budget), nullptr, call);
        for (const Line& line : lines)
            budget -= lengthOf(line.text) + 1;
        below.insert(below.end(), lines.begin(), lines.end());
    }

    std::vector<Line> all = std::move(above);
    all.insert(all.end(), visible.begin(), visible.end());
    all.insert(all.end(), below.begin(), below.end());
    return ConversationScope::render(all, characterBudget);
}

std::vector<ConversationScope::Line> ScreenTextReader::walk(
    const Element& root, Line::Place place, int limit, Collector* collector, Call& call) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    const auto timeout = messagingTimeout;
    std::vector<Line> lines;
    qint64 collected = 0;
    // Each element remembers how many lines the walk held when it was put on the stack.
    std::vector<std::pair<Element, size_t>> stack { { root, 0 } };
    while (!stack.empty()) {
        if (!withinLimits(call) || collected >= limit)
            break;
        const auto [element, linesWhenPushed] = stack.back();
        stack.pop_back();
        ++call.elements;
        if (call.skip && element == *call.skip)
            continue;
        const auto role = reader.role(element, timeout);
        if (role == Accessibility::Role::passwordText)
            continue;
        const auto rect = reader.frame(element, timeout);

        if (collector) {
            const bool tiny = ConversationScope::isTinyFrame(rect);
            const std::vector<QRectF> children
                = tiny ? childFrames(element) : std::vector<QRectF> {};
            if (!ConversationScope::isOnScreen(rect, children, call.window)) {
                (lines.size() > linesWhenPushed ? collector->below : collector->above)
                    .push_back(element);
                continue;
            }
        }

        if (role && isTextRole(*role)) {
            const auto text = elementText(reader, element, timeout);
            if (!text)
                continue;
            const QString tag
                = text->second.value_or(ConversationScope::speakerTag(rect, call.pane));
            const QString line = tag + firstCodePoints(text->first, elementTextLimit);
            if (!lines.empty() && lines.back().text == line)
                continue;
            lines.push_back({ line, place });
            collected += lengthOf(line) + 1;
            continue;
        }

        const auto children = reader.children(element, timeout);
        if (!children)
            continue;
        for (auto it = children->crbegin(); it != children->crend(); ++it)
            stack.emplace_back(*it, lines.size());
    }
    return lines;
}

std::vector<QRectF> ScreenTextReader::childFrames(const Element& element) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    std::vector<QRectF> frames;
    const auto children = reader.children(element, messagingTimeout);
    if (!children)
        return frames;
    for (qsizetype i = 0; i < children->size() && i < 5; ++i) {
        if (const auto frame = reader.frame(children->at(i), messagingTimeout))
            frames.push_back(*frame);
    }
    return frames;
}

} // namespace lumavert
