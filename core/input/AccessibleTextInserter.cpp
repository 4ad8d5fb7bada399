#include "core/input/AccessibleTextInserter.h"

#include "core/base/Log.h"
#include "core/input/AppQuirks.h"

#include <QStringList>

namespace lumavert {

AccessibleTextInserter::AccessibleTextInserter(Accessibility& accessibility, Clock& clock)
    : m_accessibility(accessibility)
    , m_clock(clock)
{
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

std::optional<AccessibleTextInserter::Surroundings> AccessibleTextInserter::surroundings(
    std::optional<qint32> targetPID)
{
    const auto focused = m_accessibility.focusedElement(insertTimeout);
    if (!focused)
        return std::nullopt;
    if (targetPID && m_accessibility.processID(*focused, insertTimeout) != *targetPID)
        return std::nullopt;
    const auto role = m_accessibility.role(*focused, insertTimeout);
    if (isSecure(role) || role == Accessibility::Role::terminal)
        return std::nullopt;
    const auto value = m_accessibility.value(*focused, insertTimeout);
    const auto range = m_accessibility.selectedRange(*focused, insertTimeout);
    if (!value || !range || range->location < 0 || range->length < 0
        || range->location + range->length > value->size())
        return std::nullopt;
    return Surroundings { value->left(range->location),
        value->mid(range->location + range->length) };
}

QCoro::Task<AccessibleTextInserter::Result> AccessibleTextInserter::insert(
    QString text, std::optional<qint32> targetPID, std::optional<QString> bundleID, bool forcePaste)
{
    lastReceipt().reset();
    if (forcePaste)
        co_return Result::notPossible;
    if (bundleID && AppQuirks::forcePaste().contains(*bundleID))
        co_return Result::notPossible;

    const auto focused = m_accessibility.focusedElement(insertTimeout);
    if (!focused)
        co_return Result::notPossible;

    if (targetPID) {
        const auto owner = m_accessibility.processID(*focused, insertTimeout);
        // A failed read does not stop the attempt.
        if (owner && *owner != *targetPID) {
            qCInfo(Log::insertion()).noquote()
                << "AccessibleTextInserter: focused element belongs to a "
                   "different app — chip, never blind paste";
            co_return Result::focusElsewhere;
        }
    }

    const auto role = m_accessibility.role(*focused, insertTimeout);
    if (isSecure(role))
        co_return Result::secure;
    // Each typed line feed would run a line; a paste is held by the shell's bracketed paste.
    if (role == Accessibility::Role::terminal && text.contains(QLatin1Char('\n')))
        co_return Result::notPossible;

    const auto before = m_accessibility.value(*focused, insertTimeout);
    if (!before)
        co_return Result::notPossible;
    if (!m_accessibility.canSetSelectedText(*focused, insertTimeout))
        co_return Result::notPossible;
    if (!m_accessibility.setSelectedText(*focused, text, insertTimeout))
        co_return Result::notPossible;

    if (const auto after = m_accessibility.value(*focused, insertTimeout);
        after && *after != *before) {
        storeReceipt(*focused, *before, *after);
        co_return Result::landed;
    }
    for (int attempt = 0; attempt < recheckCount; ++attempt) {
        co_await m_clock.sleep(recheckInterval);
        if (const auto after = m_accessibility.value(*focused, insertTimeout);
            after && *after != *before) {
            storeReceipt(*focused, *before, *after);
            co_return Result::landed;
        }
    }
    qCInfo(Log::insertion()).noquote() << "AccessibleTextInserter: set reported success but value "
                                          "unchanged after re-check — falling to paste";
    co_return Result::notPossible;
}

void AccessibleTextInserter::storeReceipt(
    const Accessibility::Element& element, const QString& before, const QString& after)
{
    const qint32 pid = m_accessibility.processID(element, insertTimeout).value_or(0);
    lastReceipt() = Receipt { element, pid, before, after, m_clock.now() };
}

} // namespace lumavert
