#include "app/dictation/EditUndo.h"

#include "base/Log.h"
#include "core/agent/AgentRoute.h"
#include "core/agent/AgentSelection.h"
#include "core/input/AppQuirks.h"
#include "core/input/FieldWrite.h"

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
    const Accessibility::Range inserted { location, record.insertedLength };
    FieldWrite write(*m_accessibility, m_clock, record.element,
        { *before, inserted, record.original }, readTimeout);
    const bool answered
        = m_accessibility->replaceText(record.element, inserted, record.original, readTimeout);
    // A refused write may still have taken the insertion away: the field tells.
    const FieldWrite::Seen seen = answered
        ? co_await write.settle()
        : FieldWrite::judge(write.expected(), readValue(record.element));
    // Taken and not read back: never written a second time.
    if (FieldWrite::landed(seen) || (answered && seen == FieldWrite::Seen::unreadable))
        co_return true;
    if (seen == FieldWrite::Seen::deletedOnly) {
        // The insertion went and the original did not come: the original on its own, else the
        // insertion back where it was.
        const QString gone = *write.lastRead();
        FieldWrite original(*m_accessibility, m_clock, record.element,
            { gone, { location, 0 }, record.original }, readTimeout);
        if (m_accessibility->insertAt(record.element, location, record.original, readTimeout)
            && co_await original.settle() == FieldWrite::Seen::holds)
            co_return true;
        if (co_await write.putBack()) {
            qCInfo(Log::insertion) << "undo: the field lost the original text — the insertion "
                                      "was put back";
            co_return false;
        }
        // The application's own undo takes back the lone deletion.
        qCInfo(Log::insertion) << "undo: the field lost the original text — Ctrl+Z puts the "
                                  "insertion back";
        sendUndoKey();
        co_return false;
    }
    qCInfo(Log::insertion) << "undo: the field did not take the original text — Ctrl+Z";
    co_return sendUndoKey();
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
