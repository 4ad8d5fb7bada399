#include "platform/fake/FakeAccessibilityReader.h"

#include <QPointer>

namespace lumavert {
namespace {

const QString fakeService = QStringLiteral(":fake.reader");

int unitsOf(const QString& text, int codePoints)
{
    int units = 0;
    for (int seen = 0; seen < codePoints && units < text.size(); ++seen)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units;
}

} // namespace

class FakeAccessibilityReader::Watch final : public TextWatch
{
public:
    Watch(std::weak_ptr<std::vector<Watcher>> watchers, std::mutex& mutex, int id)
        : m_watchers(std::move(watchers))
        , m_mutex(mutex)
        , m_id(id)
    {
    }
    ~Watch() override
    {
        if (auto watchers = m_watchers.lock()) {
            std::lock_guard lock(m_mutex);
            std::erase_if(*watchers, [&](const Watcher& watcher) { return watcher.id == m_id; });
        }
    }

private:
    std::weak_ptr<std::vector<Watcher>> m_watchers;
    std::mutex& m_mutex;
    int m_id;
};

AccessibilityReader::Element FakeAccessibilityReader::element(const QString& key)
{
    return { fakeService, QStringLiteral("/") + key };
}

AccessibilityReader::Element FakeAccessibilityReader::add(const QString& key, Node node)
{
    std::lock_guard lock(m_mutex);
    m_nodes[key] = std::move(node);
    return element(key);
}

void FakeAccessibilityReader::update(const QString& key, const std::function<void(Node&)>& change)
{
    std::lock_guard lock(m_mutex);
    change(m_nodes[key]);
}

void FakeAccessibilityReader::changeText(const QString& key, const std::optional<QString>& text)
{
    std::vector<QPointer<TextWatch>> toTell;
    {
        std::lock_guard lock(m_mutex);
        m_nodes[key].text = text;
        for (const Watcher& watcher : *m_watchers)
            if (watcher.key == key)
                toTell.emplace_back(watcher.watch);
    }
    // A receiver may drop a watch told before it.
    for (const auto& watch : toTell)
        if (watch)
            emit watch->changed();
}

QStringList FakeAccessibilityReader::textReads() const
{
    std::lock_guard lock(m_mutex);
    return m_textReads;
}

std::vector<AccessibilityReader::Timeout> FakeAccessibilityReader::timeouts() const
{
    std::lock_guard lock(m_mutex);
    return m_timeouts;
}

int FakeAccessibilityReader::watchCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_watchers->size());
}

template<typename T>
std::optional<T> FakeAccessibilityReader::read(const Element& element, Timeout timeout,
    const std::function<std::optional<T>(const Node&)>& field)
{
    ++m_calls;
    if (onCall)
        onCall(element);
    std::lock_guard lock(m_mutex);
    m_timeouts.push_back(timeout);
    if (element.service != fakeService)
        return std::nullopt;
    const auto found = m_nodes.find(element.path.mid(1));
    if (found == m_nodes.end())
        return std::nullopt;
    return field(found->second);
}

std::optional<AccessibilityReader::Element> FakeAccessibilityReader::application(
    qint32 pid, Timeout timeout)
{
    ++m_calls;
    std::optional<QString> key;
    {
        std::lock_guard lock(m_mutex);
        m_timeouts.push_back(timeout);
        for (const auto& [name, node] : m_nodes)
            if (node.pid == pid)
                key = name;
    }
    if (onCall)
        onCall(key ? element(*key) : Element {});
    if (!key)
        return std::nullopt;
    return element(*key);
}

std::optional<QList<AccessibilityReader::Element>> FakeAccessibilityReader::windows(
    const Element& application, Timeout timeout)
{
    return children(application, timeout);
}

std::optional<AccessibilityReader::Element> FakeAccessibilityReader::focusedWindow(
    const Element& application, Timeout timeout)
{
    return read<Element>(application, timeout, [](const Node& node) -> std::optional<Element> {
        if (!node.focusedWindow)
            return std::nullopt;
        return FakeAccessibilityReader::element(*node.focusedWindow);
    });
}

std::optional<AccessibilityReader::Element> FakeAccessibilityReader::focusedElement(
    const Element& application, Timeout timeout)
{
    return read<Element>(application, timeout, [](const Node& node) -> std::optional<Element> {
        if (!node.focusedElement)
            return std::nullopt;
        return FakeAccessibilityReader::element(*node.focusedElement);
    });
}

std::optional<Accessibility::Role> FakeAccessibilityReader::role(
    const Element& element, Timeout timeout)
{
    return read<Accessibility::Role>(element, timeout, [](const Node& node) { return node.role; });
}

std::optional<QString> FakeAccessibilityReader::name(const Element& element, Timeout timeout)
{
    return read<QString>(element, timeout, [](const Node& node) { return node.name; });
}

std::optional<QString> FakeAccessibilityReader::description(const Element& element, Timeout timeout)
{
    return read<QString>(element, timeout, [](const Node& node) { return node.description; });
}

std::optional<QRectF> FakeAccessibilityReader::frame(const Element& element, Timeout timeout)
{
    return read<QRectF>(element, timeout, [](const Node& node) { return node.frame; });
}

std::optional<AccessibilityReader::Element> FakeAccessibilityReader::parent(
    const Element& element, Timeout timeout)
{
    return read<Element>(element, timeout, [](const Node& node) -> std::optional<Element> {
        if (!node.parent)
            return std::nullopt;
        return FakeAccessibilityReader::element(*node.parent);
    });
}

std::optional<QList<AccessibilityReader::Element>> FakeAccessibilityReader::children(
    const Element& element, Timeout timeout)
{
    return read<QList<Element>>(
        element, timeout, [](const Node& node) -> std::optional<QList<Element>> {
            if (!node.children)
                return std::nullopt;
            QList<Element> elements;
            for (const QString& key : *node.children)
                elements.append(FakeAccessibilityReader::element(key));
            return elements;
        });
}

std::optional<int> FakeAccessibilityReader::characterCount(const Element& element, Timeout timeout)
{
    return read<int>(element, timeout, [](const Node& node) -> std::optional<int> {
        if (!node.text)
            return std::nullopt;
        return int(node.text->toUcs4().size());
    });
}

std::optional<QString> FakeAccessibilityReader::text(
    const Element& element, int start, int end, Timeout timeout)
{
    {
        std::lock_guard lock(m_mutex);
        m_textReads.append(element.path.mid(1));
    }
    return read<QString>(element, timeout, [&](const Node& node) -> std::optional<QString> {
        if (!node.text || node.role == Accessibility::Role::passwordText)
            return std::nullopt;
        const bool whole = start <= 0 && end < 0;
        if (node.partialTextFails && !whole)
            return std::nullopt;
        const int from = unitsOf(*node.text, std::max(start, 0));
        const int to = end < 0 ? int(node.text->size()) : unitsOf(*node.text, end);
        return node.text->mid(from, std::max(to - from, 0));
    });
}

std::optional<AccessibilityReader::Selection> FakeAccessibilityReader::selection(
    const Element& element, Timeout timeout)
{
    return read<Selection>(element, timeout, [](const Node& node) { return node.selection; });
}

std::optional<QHash<QString, QString>> FakeAccessibilityReader::objectAttributes(
    const Element& element, Timeout timeout)
{
    return read<QHash<QString, QString>>(
        element, timeout, [](const Node& node) { return node.attributes; });
}

std::optional<QString> FakeAccessibilityReader::accessibleId(
    const Element& element, Timeout timeout)
{
    return read<QString>(element, timeout, [](const Node& node) { return node.accessibleId; });
}

std::optional<QString> FakeAccessibilityReader::documentLocation(
    const Element& element, Timeout timeout)
{
    return read<QString>(element, timeout, [](const Node& node) { return node.document; });
}

std::optional<QString> FakeAccessibilityReader::linkTarget(const Element& element, Timeout timeout)
{
    return read<QString>(element, timeout, [](const Node& node) { return node.link; });
}

std::unique_ptr<AccessibilityReader::TextWatch> FakeAccessibilityReader::watchText(
    const Element& element)
{
    std::lock_guard lock(m_mutex);
    if (watchesFail || element.service != fakeService)
        return nullptr;
    const int id = ++m_nextWatch;
    auto watch = std::make_unique<Watch>(m_watchers, m_mutex, id);
    m_watchers->push_back({ id, element.path.mid(1), watch.get() });
    return watch;
}

} // namespace lumavert

namespace lumavert {

std::optional<AccessibilityReader::States> FakeAccessibilityReader::states(
    const Element& element, Timeout timeout)
{
    return read<States>(element, timeout, [](const Node& node) { return node.states; });
}

std::optional<QList<AccessibilityReader::Element>> FakeAccessibilityReader::labelledBy(
    const Element& element, Timeout timeout)
{
    return read<QList<Element>>(
        element, timeout, [](const Node& node) -> std::optional<QList<Element>> {
            if (!node.labelledBy)
                return std::nullopt;
            QList<Element> labels;
            for (const QString& key : *node.labelledBy)
                labels.append(FakeAccessibilityReader::element(key));
            return labels;
        });
}

std::optional<bool> FakeAccessibilityReader::offersEditableText(
    const Element& element, Timeout timeout)
{
    return read<bool>(element, timeout, [](const Node& node) { return node.editableText; });
}

bool FakeAccessibilityReader::grabFocus(const Element& element, Timeout timeout)
{
    ++m_calls;
    if (onCall)
        onCall(element);
    std::lock_guard lock(m_mutex);
    m_timeouts.push_back(timeout);
    const QString key = element.path.mid(1);
    const auto found = m_nodes.find(key);
    if (element.service != fakeService || found == m_nodes.end() || found->second.refusesFocus)
        return false;
    // The application whose tree holds the element, found through the children lists.
    const std::function<bool(const QString&, int)> holds = [&](const QString& from, int depth) {
        if (from == key)
            return true;
        const auto node = m_nodes.find(from);
        if (depth > 64 || node == m_nodes.end() || !node->second.children)
            return false;
        for (const QString& child : *node->second.children)
            if (holds(child, depth + 1))
                return true;
        return false;
    };
    for (auto& [name, node] : m_nodes) {
        if (!node.pid || !holds(name, 0))
            continue;
        if (node.focusedElement) {
            if (auto previous = m_nodes.find(*node.focusedElement);
                previous != m_nodes.end() && previous->second.states)
                previous->second.states->focused = false;
        }
        node.focusedElement = key;
    }
    if (found->second.states)
        found->second.states->focused = true;
    return true;
}

} // namespace lumavert
