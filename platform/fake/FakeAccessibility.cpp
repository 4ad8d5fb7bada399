#include "platform/fake/FakeAccessibility.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace lumavert {
Accessibility::Element FakeAccessibility::add(const QString& key, Node node)
{
    m_entries[key] = Entry { std::move(node), {}, 0 };
    return Element { m_service, key };
}

FakeAccessibility::Node& FakeAccessibility::node(const Element& element)
{
    auto found = m_entries.find(element.path);
    if (found == m_entries.end() || element.service != m_service)
        throw std::out_of_range("no such fake element");
    return found->second.node;
}

void FakeAccessibility::setFocused(std::optional<Element> element)
{
    m_focused = std::move(element);
}

FakeAccessibility::Entry* FakeAccessibility::find(const Element& element, Timeout timeout)
{
    m_timeouts.push_back(timeout);
    if (element.service != m_service)
        return nullptr;
    auto found = m_entries.find(element.path);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::optional<Accessibility::Element> FakeAccessibility::focusedElement(Timeout timeout)
{
    m_timeouts.push_back(timeout);
    return m_focused;
}

std::optional<qint32> FakeAccessibility::processID(const Element& element, Timeout timeout)
{
    const Entry* entry = find(element, timeout);
    return entry ? entry->node.pid : std::nullopt;
}

std::optional<Accessibility::Role> FakeAccessibility::role(const Element& element, Timeout timeout)
{
    const Entry* entry = find(element, timeout);
    return entry ? entry->node.role : std::nullopt;
}

std::optional<bool> FakeAccessibility::isEditable(const Element& element, Timeout timeout)
{
    const Entry* entry = find(element, timeout);
    return entry ? entry->node.editable : std::nullopt;
}

std::optional<QString> FakeAccessibility::value(const Element& element, Timeout timeout)
{
    Entry* entry = find(element, timeout);
    if (!entry || !entry->node.value)
        return std::nullopt;
    if (entry->staleReads > 0) {
        --entry->staleReads;
        return entry->staleValue;
    }
    return entry->node.value;
}

std::optional<Accessibility::Range> FakeAccessibility::selectedRange(
    const Element& element, Timeout timeout)
{
    const Entry* entry = find(element, timeout);
    if (!entry || !entry->node.value)
        return std::nullopt;
    if (entry->node.selection)
        return entry->node.selection;
    return Range { int(entry->node.value->size()), 0 };
}

bool FakeAccessibility::canSetSelectedText(const Element& element, Timeout timeout)
{
    const Entry* entry = find(element, timeout);
    return entry && entry->node.settable;
}

bool FakeAccessibility::setSelectedText(
    const Element& element, const QString& text, Timeout timeout)
{
    const bool answer = applySet(element, text, timeout);
    if (afterSet)
        afterSet();
    return answer;
}

bool FakeAccessibility::applySet(const Element& element, const QString& text, Timeout timeout)
{
    Entry* entry = find(element, timeout);
    ++m_setCount;
    if (!entry || !entry->node.settable || entry->node.onSet == Node::OnSet::refuse)
        return false;
    if (entry->node.onSet == Node::OnSet::ignore)
        return true;
    QString current = entry->node.value.value_or(QString());
    const QString old = current;
    Range range = entry->node.selection.value_or(Range { int(current.size()), 0 });
    range.location = std::clamp(range.location, 0, int(current.size()));
    range.length = std::clamp(range.length, 0, int(current.size()) - range.location);
    entry->staleValue = current;
    entry->staleReads = entry->node.staleReadsAfterSet;
    const QString taken
        = entry->node.onSet == Node::OnSet::deleteOnly && range.length > 0 ? QString() : text;
    if (taken.isEmpty() && range.length == 0)
        return true;
    current.replace(range.location, range.length, taken);
    entry->node.value = current;
    entry->node.selection = Range { range.location + int(taken.size()), 0 };
    changed(*entry, old);
    return true;
}

Accessibility::TextChangeWatch FakeAccessibility::watchTextChanges(
    const Element&, std::function<void()> onChange)
{
    if (!m_hearsTextChanges)
        return nullptr;
    auto watch = std::make_shared<std::function<void()>>(std::move(onChange));
    m_watches.push_back(watch);
    return watch;
}

void FakeAccessibility::tell()
{
    if (!m_hearsTextChanges)
        return;
    ++m_textEvents;
    std::vector<std::shared_ptr<std::function<void()>>> live;
    for (const auto& weak : m_watches) {
        if (auto watch = weak.lock())
            live.push_back(std::move(watch));
    }
    std::erase_if(m_watches, [](const auto& weak) { return weak.expired(); });
    for (const auto& watch : live)
        (*watch)();
}

void FakeAccessibility::changed(Entry& entry, const QString& old)
{
    switch (entry.node.events) {
    case Node::Events::withChange:
        tell();
        break;
    case Node::Events::none:
        break;
    case Node::Events::late: {
        entry.staleValue = old;
        entry.staleReads = std::numeric_limits<int>::max();
        // Entries are never erased, so the pointer outlives the post while the fake does.
        Entry* shown = &entry;
        const std::weak_ptr<bool> alive = m_alive;
        const auto show = [this, shown, alive] {
            if (alive.expired())
                return;
            shown->staleReads = 0;
            tell();
        };
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
        else
            show();
        break;
    }
    }
}

} // namespace lumavert

namespace lumavert {

bool FakeAccessibility::replaceText(
    const Element& element, Range range, const QString& text, Timeout timeout)
{
    const bool answer = applyReplace(element, range, text, timeout);
    if (afterSet)
        afterSet();
    return answer;
}

bool FakeAccessibility::applyReplace(
    const Element& element, Range range, const QString& text, Timeout timeout)
{
    Entry* entry = find(element, timeout);
    ++m_setCount;
    if (!entry || !entry->node.settable || entry->node.onSet == Node::OnSet::refuse)
        return false;
    if (entry->node.onSet == Node::OnSet::ignore)
        return true;
    QString current = entry->node.value.value_or(QString());
    const QString old = current;
    if (range.location < 0 || range.length < 0 || range.location + range.length > current.size())
        return false;
    const QString taken
        = entry->node.onSet == Node::OnSet::deleteOnly && range.length > 0 ? QString() : text;
    if (taken.isEmpty() && range.length == 0)
        return true;
    current.replace(range.location, range.length, taken);
    entry->node.value = current;
    entry->node.selection = Range { range.location + int(taken.size()), 0 };
    changed(*entry, old);
    return true;
}

bool FakeAccessibility::press(const Element& element, Timeout timeout)
{
    const Entry* entry = find(element, timeout);
    if (!entry)
        return false;
    const bool pressable = std::any_of(
        entry->node.actions.begin(), entry->node.actions.end(), [](const QString& name) {
            for (const char* allowed : { "click", "press", "activate", "jump" }) {
                if (name.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        });
    if (!pressable)
        return false;
    {
        std::lock_guard lock(m_pressesMutex);
        m_presses.push_back(element);
    }
    if (onPress)
        onPress(element);
    return true;
}

bool FakeAccessibility::selectChild(const Element& parent, int index, Timeout timeout)
{
    const Entry* entry = find(parent, timeout);
    if (!entry || !entry->node.selectable || index < 0)
        return false;
    m_selections.emplace_back(parent, index);
    if (onSelectChild)
        onSelectChild(parent, index);
    return true;
}

bool FakeAccessibility::setText(const Element& element, const QString& text, Timeout timeout)
{
    Entry* entry = find(element, timeout);
    ++m_setCount;
    if (!entry || !entry->node.settable || entry->node.onSet == Node::OnSet::refuse)
        return false;
    if (entry->node.onSet == Node::OnSet::ignore)
        return true;
    const QString old = entry->node.value.value_or(QString());
    entry->node.value = text;
    entry->node.selection = Range { int(text.size()), 0 };
    changed(*entry, old);
    return true;
}

bool FakeAccessibility::insertAt(
    const Element& element, int location, const QString& text, Timeout timeout)
{
    Entry* entry = find(element, timeout);
    if (!entry || !entry->node.value || location < 0 || location > entry->node.value->size())
        return false;
    const Range caret = entry->node.selection.value_or(Range { int(entry->node.value->size()), 0 });
    entry->node.selection = Range { location, 0 };
    const bool inserted = applySet(element, text, timeout);
    if (!inserted)
        entry->node.selection = caret;
    return inserted;
}

void FakeAccessibility::keyIn(Entry& entry, const QString& text)
{
    // Keys do not go through the accessibility interface: a field that refuses inserted text
    // still takes them.
    QString current = *entry.node.value;
    const QString old = current;
    Range range = entry.node.selection.value_or(Range { int(current.size()), 0 });
    range.location = std::clamp(range.location, 0, int(current.size()));
    range.length = std::clamp(range.length, 0, int(current.size()) - range.location);
    current.replace(range.location, range.length, text);
    entry.node.value = current;
    entry.node.selection = Range { range.location + int(text.size()), 0 };
    changed(entry, old);
}

bool FakeAccessibility::typeText(const QString& text, Timeout timeout)
{
    m_timeouts.push_back(timeout);
    m_keys << text;
    // Keys reach only the focused element; one that takes no text drops them.
    if (m_focused) {
        Entry* entry = find(*m_focused, timeout);
        if (entry && entry->node.value && entry->node.editable.value_or(true))
            keyIn(*entry, text);
    }
    return true;
}

void FakeAccessibility::receivePaste(const QString& text)
{
    if (!m_focused)
        return;
    const auto found = m_entries.find(m_focused->path);
    if (found == m_entries.end() || m_focused->service != m_service)
        return;
    Entry& entry = found->second;
    if (entry.node.value && entry.node.editable.value_or(true))
        keyIn(entry, text);
}

bool FakeAccessibility::pressReturn(bool shift, Timeout timeout)
{
    m_timeouts.push_back(timeout);
    m_keys << (shift ? QStringLiteral("Shift+Return") : QStringLiteral("Return"));
    if (!m_focused)
        return true;
    if (shift) {
        Entry* entry = find(*m_focused, timeout);
        if (entry && entry->node.value && entry->node.editable.value_or(true))
            keyIn(*entry, QStringLiteral("\n"));
    } else if (onReturn) {
        onReturn(*m_focused);
    }
    return true;
}

} // namespace lumavert
