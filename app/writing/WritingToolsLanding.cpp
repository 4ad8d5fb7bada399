#include "app/writing/WritingToolsLanding.h"

#include "app/dictation/EditUndo.h"
#include "base/Log.h"
#include "core/agent/AgentRoute.h"
#include "core/input/AccessibleTextInserter.h"

namespace lumavert {

WritingToolsLanding::WritingToolsLanding(Services services)
    : m_services(std::move(services))
{
}

void WritingToolsLanding::copyAndTell(const QString& result, const QString& notice)
{
    m_services.pasteboard->clearContents();
    m_services.pasteboard->writeItems({ { { Pasteboard::plainTextType, result.toUtf8() } } });
    emit noticeRequested(notice);
}

void WritingToolsLanding::rememberForUndo(
    const CapturedSelection& selection, const QString& inserted, bool pasted)
{
    EditUndo* undo = m_services.editUndo ? m_services.editUndo() : nullptr;
    if (!undo)
        return;
    // A paste over the selection: only the application's own undo takes it back.
    if (selection.copied || pasted) {
        undo->notePasted(selection.appPID);
        return;
    }
    undo->clearPasted();
    if (selection.element && selection.range)
        undo->remember(*selection.element, selection.range->location, inserted, selection.text);
    else
        undo->forget();
}

// The application takes the focus when it next turns its loop, and the tree read can outlast
// its time-out on a loaded desktop: one look would send a good result to the clipboard.
QCoro::Task<bool> WritingToolsLanding::focusReaches(Accessibility::Element element)
{
    for (int check = 0;; ++check) {
        if (m_services.accessibility->focusedElement(timeout) == element)
            co_return true;
        if (check + 1 == focusChecks)
            co_return false;
        co_await m_services.clock->sleep(focusStep);
    }
}

// The application takes a paste when it next reads its keys, after the keys were sent.
QCoro::Task<bool> WritingToolsLanding::holds(Accessibility::Element element, QString text)
{
    const QString wanted = text.trimmed();
    for (int check = 0;; ++check) {
        const auto value = m_services.accessibility->value(element, timeout);
        if (value && value->contains(wanted))
            co_return true;
        if (check + 1 == focusChecks)
            co_return false;
        co_await m_services.clock->sleep(focusStep);
    }
}

QCoro::Task<void> WritingToolsLanding::bringBack(qint32 pid)
{
    const auto front = m_services.workspace->frontmostApplication();
    if (front && front->processIdentifier == pid)
        co_return;
    m_services.selection->activate(pid);
    for (int check = 0; check < activationChecks; ++check) {
        const auto now = m_services.workspace->frontmostApplication();
        if (now && now->processIdentifier == pid)
            co_return;
        co_await m_services.clock->sleep(activationStep);
    }
}

QCoro::Task<std::optional<InsertionOutcome>> WritingToolsLanding::land(
    CapturedSelection selection, QString result)
{
    if (selection.appPID)
        co_await bringBack(*selection.appPID);
    co_await m_services.clock->sleep(settle);

    Accessibility& accessibility = *m_services.accessibility;
    TextSelection& text = *m_services.selection;
    const bool inPlace = selection.element && selection.range
        && (selection.fromPointer || (!selection.copied && selection.range->length >= 1));
    if (inPlace) {
        const Accessibility::Element& element = *selection.element;
        const Accessibility::Range range = *selection.range;
        if (!selection.fromPointer) {
            // A password field now sits where the text was: never select into it.
            if (accessibility.role(element, timeout) == Accessibility::Role::passwordText) {
                copyAndTell(result, cannotType);
                co_return InsertionOutcome::blockedSecureField;
            }
            if (!accessibility.selectedRange(element, timeout)) {
                copyAndTell(result, fieldGone);
                co_return std::nullopt;
            }
        }
        // Whatever sits at the range now is the user's newer text: never write over it.
        const auto now = text.text(element, range, timeout);
        if (!now || *now != selection.text) {
            copyAndTell(result, paragraphChanged);
            co_return std::nullopt;
        }
        // The insertion goes to the focused field: the user may have clicked another one.
        if (selection.fromPointer || accessibility.focusedElement(timeout) != element)
            text.focus(element, timeout);
        if (selection.fromPointer || accessibility.selectedRange(element, timeout) != range)
            text.select(element, range, timeout);
        if (selection.fromPointer)
            co_await m_services.clock->sleep(selectSettle);
        if (!co_await focusReaches(element)) {
            copyAndTell(result, copied);
            co_return std::nullopt;
        }
    }

    DictationContext context;
    context.targetAppBundleID = selection.bundleID.value_or(QString());
    context.targetAppName = selection.appName.value_or(QString());
    context.targetPID = selection.appPID;
    QString inserted = result;
    if (selection.copied)
        inserted = AgentRoute::fitReplacement(
            result, selection.text, !AgentRoute::isBrowser(selection.bundleID));
    const InsertionOutcome outcome = co_await m_services.inserter->insert(inserted, context);
    // Only a set seen in the field leaves a receipt: any other text that went in was pasted.
    const bool pasted
        = outcome == InsertionOutcome::inserted && !AccessibleTextInserter::lastReceipt();
    // Keys go to whichever window is in front: a paste counts once its field is seen to hold it.
    if (pasted && selection.element && !co_await holds(*selection.element, inserted)) {
        qCInfo(Log::session()) << "writing tools: the paste never reached the field";
        copyAndTell(result, copied);
        co_return InsertionOutcome::fellBackToClipboard;
    }
    qCInfo(Log::session()).noquote()
        << "writing tools: landed," << (pasted ? QStringLiteral("pasted") : caseName(outcome));
    switch (outcome) {
    case InsertionOutcome::inserted:
        rememberForUndo(selection, inserted, pasted);
        break;
    case InsertionOutcome::frontmostChanged:
    case InsertionOutcome::fellBackToClipboard:
        emit noticeRequested(copied);
        break;
    case InsertionOutcome::blockedSecureField:
        copyAndTell(result, cannotType);
        break;
    }
    co_return outcome;
}

} // namespace lumavert
