#include "core/input/AccessibleTextInserter.h"

#include "base/Log.h"
#include "core/input/AppQuirks.h"
#include "core/input/FieldWrite.h"

#include <QStringList>

namespace lumavert {

AccessibleTextInserter::AccessibleTextInserter(
    Accessibility& accessibility, Clock& clock, std::shared_ptr<IgnoredSets> ignored)
    : m_accessibility(accessibility)
    , m_clock(clock)
    , m_ignored(std::move(ignored))
{
}

bool AccessibleTextInserter::IgnoredSets::contains(qint32 pid) const
{
    std::lock_guard lock(m_mutex);
    return m_pids.contains(pid);
}

void AccessibleTextInserter::IgnoredSets::add(qint32 pid)
{
    std::lock_guard lock(m_mutex);
    m_pids.insert(pid);
}

std::optional<AccessibleTextInserter::Receipt>& AccessibleTextInserter::lastReceipt()
{
    static std::optional<Receipt> receipt;
    return receipt;
}

std::optional<AccessibleTextInserter::Receipt> AccessibleTextInserter::takeReceipt(
    std::chrono::milliseconds maxAge, const QDateTime& now)
{
    const auto& receipt = lastReceipt();
    if (!receipt || receipt->at.msecsTo(now) > maxAge.count())
        return std::nullopt;
    return receipt;
}

bool AccessibleTextInserter::isSecure(const std::optional<Accessibility::Role>& role)
{
    return role == Accessibility::Role::passwordText;
}

bool AccessibleTextInserter::isEditableRole(Accessibility::Role role)
{
    using Role = Accessibility::Role;
    // A password field and a terminal's screen are text too: the insertion refuses the one and
    // pastes multi-line text into the other.
    switch (role) {
    case Role::textField:
    case Role::textArea:
    case Role::comboBox:
    case Role::searchField:
    case Role::webArea:
    case Role::passwordText:
    case Role::terminal:
        return true;
    default:
        break;
    }
    return false;
}

bool AccessibleTextInserter::hasFocusedTextElement(qint32 pid, Accessibility::Timeout timeout)
{
    const auto focused = m_accessibility.focusedElement(timeout);
    if (!focused)
        return false;
    if (m_accessibility.processID(*focused, timeout) != pid)
        return false;
    if (const auto role = m_accessibility.role(*focused, timeout); role && isEditableRole(*role))
        return true;
    if (m_accessibility.canSetSelectedText(*focused, timeout))
        return true;
    return m_accessibility.isEditable(*focused, timeout) == true;
}

std::optional<Accessibility::FocusedText> AccessibleTextInserter::read()
{
    return m_accessibility.focusedText(insertTimeout);
}

std::optional<AccessibleTextInserter::Surroundings> AccessibleTextInserter::surroundings(
    std::optional<qint32> targetPID)
{
    return surroundings(read(), targetPID);
}

std::optional<AccessibleTextInserter::Surroundings> AccessibleTextInserter::surroundings(
    const std::optional<Accessibility::FocusedText>& read, std::optional<qint32> targetPID)
{
    if (!read)
        return std::nullopt;
    if (targetPID && read->pid != *targetPID)
        return std::nullopt;
    if (isSecure(read->role) || read->role == Accessibility::Role::terminal)
        return std::nullopt;
    const auto& value = read->value;
    const auto& range = read->selection;
    if (!value || !range || range->location < 0 || range->length < 0
        || range->location + range->length > value->size())
        return std::nullopt;
    return Surroundings { value->left(range->location),
        value->mid(range->location + range->length) };
}

QCoro::Task<AccessibleTextInserter::Result> AccessibleTextInserter::insert(QString text,
    std::optional<qint32> targetPID, std::optional<QString> bundleID, bool forcePaste,
    std::optional<Accessibility::FocusedText> read)
{
    lastReceipt().reset();
    m_removed.reset();
    if (forcePaste)
        co_return Result::notPossible;
    if (bundleID && AppQuirks::forcePaste().contains(*bundleID))
        co_return Result::notPossible;

    if (!read)
        read = this->read();
    if (!read)
        co_return Result::notPossible;

    if (targetPID) {
        // A failed read does not stop the attempt.
        if (read->pid && *read->pid != *targetPID) {
            qCInfo(Log::insertion()).noquote()
                << "AccessibleTextInserter: focused element belongs to a "
                   "different app — chip, never blind paste";
            co_return Result::focusElsewhere;
        }
    }

    if (isSecure(read->role))
        co_return Result::secure;
    // Each typed line feed would run a line; a paste is held by the shell's bracketed paste.
    if (read->role == Accessibility::Role::terminal && text.contains(QLatin1Char('\n')))
        co_return Result::notPossible;

    if (!read->value || !read->settable)
        co_return Result::notPossible;
    const std::optional<qint32> pid = read->pid ? read->pid : targetPID;
    if (bundleID && AppQuirks::ignoresAccessibleSets().contains(*bundleID)) {
        qCInfo(Log::insertion()).noquote()
            << "AccessibleTextInserter: this application ignores accessible sets — pasting at "
               "once";
        co_return Result::notPossible;
    }
    if (m_ignored && pid && m_ignored->contains(*pid)) {
        qCInfo(Log::insertion()).noquote()
            << "AccessibleTextInserter: this application ignored an accessible set before — "
               "pasting at once";
        co_return Result::notPossible;
    }
    const QString before = *read->value;
    const Accessibility::Range selected
        = read->selection.value_or(Accessibility::Range { int(before.size()), 0 });
    FieldWrite write(
        m_accessibility, m_clock, read->element, { before, selected, text }, insertTimeout);
    std::optional<QString> after;
    const bool answered = m_accessibility.replaceSelection(*read, text, after, insertTimeout);
    std::optional<QString> shown;
    FieldWrite::Seen seen;
    if (answered) {
        seen = co_await write.settle(after);
        shown = write.lastRead();
    } else {
        // A refused set may still have deleted the selection: the field tells.
        shown = m_accessibility.value(read->element, insertTimeout);
        seen = FieldWrite::judge(write.expected(), shown);
    }
    switch (seen) {
    case FieldWrite::Seen::holds:
    case FieldWrite::Seen::changed:
        storeReceipt(*read, *shown);
        co_return Result::landed;
    case FieldWrite::Seen::unreadable:
        if (!answered)
            co_return Result::notPossible;
        qCInfo(Log::insertion()).noquote() << "AccessibleTextInserter: set taken but the field "
                                              "can't be read back — not written again";
        co_return Result::unseen;
    case FieldWrite::Seen::deletedOnly:
        m_removed = Removed { read->element, before, selected };
        qCInfo(Log::insertion()).noquote()
            << "AccessibleTextInserter: set deleted the selection and put nothing in — "
               "the next road writes there";
        break;
    case FieldWrite::Seen::unchanged:
        if (!answered)
            co_return Result::notPossible;
        qCInfo(Log::insertion()).noquote()
            << "AccessibleTextInserter: set reported success but value unchanged after "
               "re-check — falling to paste";
        break;
    }
    if (m_ignored && pid)
        m_ignored->add(*pid);
    co_return Result::notPossible;
}

void AccessibleTextInserter::storeReceipt(
    const Accessibility::FocusedText& read, const QString& after)
{
    lastReceipt() = Receipt { read.element, read.pid.value_or(0), read.value.value_or(QString()),
        after, m_clock.now() };
}

} // namespace lumavert
