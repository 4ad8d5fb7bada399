#pragma once

#include "platform/Accessibility.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lumavert {

// An in-memory accessibility tree: elements with the attributes the inserter reads, one of them
// focused. Records every call with its time-out.
class FakeAccessibility final : public Accessibility
{
public:
    struct Node
    {
        std::optional<qint32> pid;
        std::optional<Role> role;
        std::optional<bool> editable;
        // Nothing: the text cannot be read.
        std::optional<QString> value;
        // The selection in UTF-16 units; nothing puts the caret at the end of the text.
        std::optional<Range> selection;
        bool settable = true;
        enum class OnSet {
            // Replaces the selection in `value`.
            apply,
            // Answers with an error.
            refuse,
            // Answers success and changes nothing.
            ignore,
        };
        OnSet onSet = OnSet::apply;
        // After a set that applied, this many reads of the value still show the old text.
        int staleReadsAfterSet = 0;
    };

    // Elements carry `service`: a test that also builds a FakeAccessibilityReader tree passes
    // that reader's service, so that one element names the same node in both.
    explicit FakeAccessibility(QString service = QStringLiteral("fake"))
        : m_service(std::move(service))
    {
    }

    // Runs after every set, as when the user switches applications meanwhile.
    std::function<void()> afterSet;

    // Adds (or replaces) an element under `key`.
    Element add(const QString& key, Node node);
    Node& node(const Element& element);
    void setFocused(std::optional<Element> element);

    int callCount() const { return int(m_timeouts.size()); }
    // The time-outs passed so far, in call order.
    const std::vector<Timeout>& timeouts() const { return m_timeouts; }
    int setCount() const { return m_setCount; }

    std::optional<Element> focusedElement(Timeout timeout) override;
    std::optional<qint32> processID(const Element& element, Timeout timeout) override;
    std::optional<Role> role(const Element& element, Timeout timeout) override;
    std::optional<bool> isEditable(const Element& element, Timeout timeout) override;
    std::optional<QString> value(const Element& element, Timeout timeout) override;
    std::optional<Range> selectedRange(const Element& element, Timeout timeout) override;
    bool canSetSelectedText(const Element& element, Timeout timeout) override;
    bool setSelectedText(const Element& element, const QString& text, Timeout timeout) override;
    bool replaceText(
        const Element& element, Range range, const QString& text, Timeout timeout) override;

private:
    struct Entry
    {
        Node node;
        QString staleValue;
        int staleReads = 0;
    };
    Entry* find(const Element& element, Timeout timeout);
    bool applySet(const Element& element, const QString& text, Timeout timeout);

    QString m_service;
    std::map<QString, Entry> m_entries;
    std::optional<Element> m_focused;
    std::vector<Timeout> m_timeouts;
    int m_setCount = 0;
};

} // namespace lumavert
