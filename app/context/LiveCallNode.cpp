#include "app/context/LiveCallNode.h"

namespace lumavert {
namespace {

QList<LiveCallNode> wrap(const std::shared_ptr<AccessibilityReader>& reader,
    const std::optional<QList<AccessibilityReader::Element>>& elements,
    LiveCallNode::Timeout timeout)
{
    QList<LiveCallNode> nodes;
    if (!elements)
        return nodes;
    for (const auto& element : *elements)
        nodes.append(LiveCallNode(reader, element, timeout));
    return nodes;
}

} // namespace

LiveCallNode::LiveCallNode(
    std::shared_ptr<AccessibilityReader> reader, Element element, Timeout timeout)
    : m_reader(std::move(reader))
    , m_element(std::move(element))
    , m_timeout(timeout)
{
}

QList<LiveCallNode> LiveCallNode::windows(
    std::shared_ptr<AccessibilityReader> reader, qint32 pid, Timeout timeout)
{
    const auto application = reader->application(pid, timeout);
    if (!application)
        return {};
    return wrap(reader, reader->windows(*application, timeout), timeout);
}

std::optional<Accessibility::Role> LiveCallNode::role() const
{
    return m_reader->role(m_element, m_timeout);
}

QStringList LiveCallNode::classes() const
{
    const auto attributes = m_reader->objectAttributes(m_element, m_timeout);
    if (!attributes)
        return {};
    const auto found = attributes->constFind(QStringLiteral("class"));
    if (found == attributes->cend())
        return {};
    return found->split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<QString> LiveCallNode::identifier() const
{
    if (const auto attributes = m_reader->objectAttributes(m_element, m_timeout)) {
        if (const auto found = attributes->constFind(QStringLiteral("id"));
            found != attributes->cend())
            return *found;
    }
    return m_reader->accessibleId(m_element, m_timeout);
}

std::optional<QString> LiveCallNode::value() const
{
    // A password field's text is never answered by the reader.
    return m_reader->text(m_element, 0, -1, m_timeout);
}

std::optional<QString> LiveCallNode::title() const
{
    return m_reader->name(m_element, m_timeout);
}

std::optional<QString> LiveCallNode::label() const
{
    return m_reader->description(m_element, m_timeout);
}

std::optional<QString> LiveCallNode::url() const
{
    if (const auto link = m_reader->linkTarget(m_element, m_timeout))
        return link;
    return m_reader->documentLocation(m_element, m_timeout);
}

QList<LiveCallNode> LiveCallNode::children() const
{
    return wrap(m_reader, m_reader->children(m_element, m_timeout), m_timeout);
}

} // namespace lumavert
