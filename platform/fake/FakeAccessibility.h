#pragma once

#include "platform/Accessibility.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
            // Deletes the selection, drops the text and answers success: a toolkit that loses
            // the insertion that follows its deletion. A bare insertion goes in.
            deleteOnly,
        };
        OnSet onSet = OnSet::apply;
        // After a set that applied, this many reads of the value still show the old text.
        int staleReadsAfterSet = 0;
        // How the element tells of a change to its text.
        enum class Events {
            // Its text-changed event comes with the change.
            withChange,
            // The change shows in reads only once its event comes, on the next turn of the
            // event loop.
            late,
            // No event ever comes.
            none,
        };
        Events events = Events::withChange;
        // The names of the element's actions ("click", "activate", "delete"…).
        QStringList actions;
        // A list whose children can be selected.
        bool selectable = false;
    };

    // Elements carry `service`: a test that also builds a FakeAccessibilityReader tree passes
    // that reader's service, so that one element names the same node in both.
    explicit FakeAccessibility(QString service = QStringLiteral("fake"))
        : m_service(std::move(service))
    {
    }

    // Runs after every set and replacement, as when the user switches applications meanwhile.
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
    // One fake application: every element's change reaches every watch.
    TextChangeWatch watchTextChanges(
        const Element& element, std::function<void()> onChange) override;
    // Off: the backend hears no text events at all.
    void setHearsTextChanges(bool hears) { m_hearsTextChanges = hears; }
    // Text-changed events sent so far.
    int textEvents() const { return m_textEvents; }

    // Acting beyond inserting. A press or a child selection that the element takes runs the
    // hook (set by the test: what the application does then) and is recorded.
    std::function<void(const Element&)> onPress;
    std::function<void(const Element& parent, int index)> onSelectChild;
    // Return without Shift, into the focused element; Shift+Return puts a line feed there.
    std::function<void(const Element& focused)> onReturn;
    // A copy: presses may come from another thread.
    std::vector<Element> presses() const
    {
        std::lock_guard lock(m_pressesMutex);
        return m_presses;
    }
    const std::vector<std::pair<Element, int>>& childSelections() const { return m_selections; }
    // Typed text and "Return" / "Shift+Return", in order.
    const QStringList& keys() const { return m_keys; }

    bool press(const Element& element, Timeout timeout) override;
    bool selectChild(const Element& parent, int index, Timeout timeout) override;
    bool setText(const Element& element, const QString& text, Timeout timeout) override;
    bool insertAt(
        const Element& element, int location, const QString& text, Timeout timeout) override;
    // Typed into the focused element at its caret, when that takes text.
    bool typeText(const QString& text, Timeout timeout) override;
    // What the focused application does with a paste it read: the text goes in at the caret
    // of the focused element, as typed keys would.
    void receivePaste(const QString& text);
    bool pressReturn(bool shift, Timeout timeout) override;

private:
    mutable std::mutex m_pressesMutex;
    std::vector<Element> m_presses;
    std::vector<std::pair<Element, int>> m_selections;
    QStringList m_keys;

    struct Entry
    {
        Node node;
        QString staleValue;
        int staleReads = 0;
    };
    Entry* find(const Element& element, Timeout timeout);
    void keyIn(Entry& entry, const QString& text);
    // The entry's text became `current` (from `old`): shown and told as the node says.
    void changed(Entry& entry, const QString& old);
    void tell();
    bool applySet(const Element& element, const QString& text, Timeout timeout);
    bool applyReplace(const Element& element, Range range, const QString& text, Timeout timeout);

    QString m_service;
    std::map<QString, Entry> m_entries;
    std::optional<Element> m_focused;
    std::vector<Timeout> m_timeouts;
    int m_setCount = 0;
    bool m_hearsTextChanges = true;
    int m_textEvents = 0;
    std::vector<std::weak_ptr<std::function<void()>>> m_watches;
    // Late events posted to the event loop reach only a fake that still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
