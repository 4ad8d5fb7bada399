#include "app/dictation/EditUndo.h"

#include "core/agent/AgentRoute.h"
#include "core/agent/AgentSelection.h"
#include "core/base/Log.h"
#include "core/input/AppQuirks.h"

namespace lumavert {

EditUndo::EditUndo(std::shared_ptr<Accessibility> accessibility,
    std::shared_ptr<Workspace> workspace, std::shared_ptr<KeySynthesizer> keys, Clock& clock,
    std::shared_ptr<UserActivity> activity)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
    , m_keys(std::move(keys))
    , m_clock(clock)
    , m_activity(std::move(activity))
{
}

EditUndo::~EditUndo() = default;

void EditUndo::remember(const Accessibility::Element& element, int location,
    const QString& inserted, const QString& original)
{
    m_pasted.reset();
    // Nothing typed is nothing to take back; a record of it would only insert the original.
    if (inserted.isEmpty()) {
        m_record.reset();
        return;
    }
    m_record = Record { element, location, int(inserted.size()), inserted, original,
        readValue(element), m_clock.now().addMSecs(lifetimeMs) };
}

void EditUndo::forget()
{
    m_record.reset();
    m_pasted.reset();
}

void EditUndo::notePasted(std::optional<qint32> pid)
{
    m_record.reset();
    if (pid) {
        m_pasted = Pasted { *pid, m_clock.now().addMSecs(lifetimeMs) };
        if (m_activity)
            m_pastedAt = m_activity->now();
    } else {
        m_pasted.reset();
    }
}

std::optional<QString> EditUndo::readValue(const Accessibility::Element& element)
{
    if (!m_accessibility || !element.isValid())
        return std::nullopt;
    return m_accessibility->value(element, readTimeout);
}

bool EditUndo::pasteValid()
{
    if (!m_pasted || m_clock.now() >= m_pasted->expires || !m_workspace)
        return false;
    if (m_activity && m_activity->actedSince(m_pastedAt)) {
        m_pasted.reset();
        return false;
    }
    const auto front = m_workspace->frontmostApplication();
    return front && front->processIdentifier == m_pasted->pid
        && !AppQuirks::forcePaste().contains(front->bundleIdentifier);
}

bool EditUndo::sendUndoKey()
{
    // In a terminal Ctrl+Z stops the program in front; it never undoes a paste.
    const auto front = m_workspace ? m_workspace->frontmostApplication() : std::nullopt;
    if (!front || AppQuirks::forcePaste().contains(front->bundleIdentifier))
        return false;
    const auto z = KeySynthesizer::Key::ofLetter(QLatin1Char('z'));
    return m_keys && m_keys->keyDown(z, KeySynthesizer::control)
        && m_keys->keyUp(z, KeySynthesizer::control);
}

bool EditUndo::recordValid()
{
    if (!m_record || m_clock.now() >= m_record->expires)
        return false;
    const auto value = readValue(m_record->element);
    if (!value)
        return false;
    return AgentRoute::textMatches(m_record->inserted, m_record->location, value)
        || AgentSelection::sameText(value, m_record->valueAfter);
}

bool EditUndo::canUndo()
{
    return pasteValid() || recordValid();
}

QCoro::Task<bool> EditUndo::undo()
{
    if (pasteValid()) {
        m_pasted.reset();
        co_return sendUndoKey();
    }
    if (!recordValid())
        co_return false;
    const Record record = *std::exchange(m_record, std::nullopt);
    const auto before = readValue(record.element);
    // The field may only match as a whole: the insertion is then found in it again.
    int location = record.location;
    if (!AgentRoute::textMatches(record.inserted, location, before)) {
        const int found = before ? int(before->indexOf(record.inserted)) : -1;
        if (found < 0)
            co_return false;
        location = found;
    }
    if (!m_accessibility->replaceText(
            record.element, { location, record.insertedLength }, record.original, readTimeout)) {
        qCInfo(Log::insertion) << "undo: the field refused the original text — Ctrl+Z";
        co_return sendUndoKey();
    }
    const auto after = readValue(record.element);
    if (AgentRoute::textMatches(record.original, location, after))
        co_return true;
    // A write that changed nothing was ignored by the field.
    if (after == before)
        co_return sendUndoKey();
    co_return true;
}

std::optional<int> EditUndo::insertionLocation(
    const QString& before, const QString& after, const QString& inserted)
{
    int common = 0;
    while (common < before.size() && common < after.size() && before[common] == after[common])
        ++common;
    // The inserted text may begin with the characters that followed the caret.
    for (int at = std::min(common, int(after.size()) - int(inserted.size())); at >= 0; --at)
        if (after.mid(at, inserted.size()) == inserted)
            return at;
    return std::nullopt;
}

} // namespace lumavert
