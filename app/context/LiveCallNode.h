#pragma once

#include "core/meetings/CallTreeNode.h"
#include "platform/AccessibilityReader.h"

#include <QList>

#include <chrono>
#include <memory>

namespace lumavert {

// One element of a call application's live accessibility tree as a call-tree node. Nothing is
// kept: every answer reads its attribute again, so two reads may differ while the window
// changes. Blocks its caller for one query per answer; any thread.
class LiveCallNode
{
public:
    using Element = AccessibilityReader::Element;
    using Timeout = std::chrono::milliseconds;

    // Each query's time-out when the caller gives none.
    static constexpr Timeout defaultTimeout { 1000 };

    LiveCallNode(std::shared_ptr<AccessibilityReader> reader, Element element,
        Timeout timeout = defaultTimeout);

    // The windows of the process's application; empty when they cannot be read.
    static QList<LiveCallNode> windows(
        std::shared_ptr<AccessibilityReader> reader, qint32 pid, Timeout timeout = defaultTimeout);

    const Element& element() const { return m_element; }

    std::optional<Accessibility::Role> role() const;
    // A web element's class names; empty when there are none.
    QStringList classes() const;
    // A web element's id (an empty one counts), else the application's own identifier.
    std::optional<QString> identifier() const;
    std::optional<QString> value() const;
    std::optional<QString> title() const;
    std::optional<QString> label() const;
    std::optional<QString> url() const;
    QList<LiveCallNode> children() const;

private:
    std::shared_ptr<AccessibilityReader> m_reader;
    Element m_element;
    Timeout m_timeout;
};

static_assert(CallTreeNode<LiveCallNode>);

} // namespace lumavert
