#include "app/writing/SelectionCapture.h"

#include "core/base/PrivateApps.h"
#include "core/foundation/Deadline.h"

#include <QtConcurrent>

namespace lumavert {

SelectionCapture::SelectionCapture(std::shared_ptr<Accessibility> accessibility,
    std::shared_ptr<Workspace> workspace, std::shared_ptr<TextSelection> selection)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
    , m_selection(std::move(selection))
{
}

QCoro::Task<std::optional<CapturedSelection>> SelectionCapture::capture(
    std::chrono::milliseconds budget, Clock& clock)
{
    using namespace deadline_internal;
    auto box = std::make_shared<ResumeOnce<std::optional<CapturedSelection>>>();
    // A copy of the reader: a read that outlasts its waiter holds only its own backends, and
    // each of its calls has its own time-out, so the worker comes free again.
    const QFuture<void> reading
        = QtConcurrent::run([box, reader = *this]() mutable { box->resume(reader.capture()); });
    CancelToken timer;
    offerNothingAfter<CapturedSelection>(box, &clock, budget, timer);
    // Awaited as a named object: GCC 12 destroys some temporaries of a co_await twice.
    InstallAwaiter<CapturedSelection> installing(box);
    std::optional<CapturedSelection> captured = co_await installing;
    timer.cancel();
    co_return captured;
}

CapturedSelection SelectionCapture::capture()
{
    CapturedSelection captured;
    const auto front = m_workspace->frontmostApplication();
    const auto element = m_accessibility->focusedElement(timeout);
    const auto focusedPID = element ? m_accessibility->processID(*element, timeout) : std::nullopt;

    // The focused element speaks for the application that owns it; the window manager's
    // front application only when no element is focused.
    std::optional<Workspace::RunningApplication> app = front;
    if (focusedPID && (!front || front->processIdentifier != *focusedPID))
        app = m_workspace->runningApplication(*focusedPID);
    if (app) {
        captured.appPID = app->processIdentifier;
        captured.bundleID = app->bundleIdentifier;
        captured.appName = app->localizedName;
    } else if (focusedPID) {
        captured.appPID = focusedPID;
    }
    if (app && ContextHints::isPrivateApp(app->bundleIdentifier))
        return captured;

    if (element && focusedPID && captured.appPID == focusedPID) {
        const auto role = m_accessibility->role(*element, timeout);
        if (role == Accessibility::Role::passwordText)
            return captured;
        const auto value = m_accessibility->value(*element, timeout);
        const auto range = m_accessibility->selectedRange(*element, timeout);
        if (value && range && range->location >= 0 && range->length > 0
            && range->location + range->length <= value->size()) {
            captured.text = value->mid(range->location, range->length);
            captured.element = element;
            captured.range = range;
            captured.editable = role != Accessibility::Role::terminal
                && m_accessibility->canSetSelectedText(*element, timeout);
            captured.anchor = m_selection->bounds(*element, *range, timeout);
            return captured;
        }
    }

    // No selection over accessibility: the primary selection, when this application owns it.
    const auto primary = m_selection->primary(timeout);
    if (primary && !primary->text.isEmpty() && primary->ownerPID && captured.appPID
        && *primary->ownerPID == *captured.appPID) {
        captured.text = primary->text;
        captured.copied = true;
        // Still selected there, so a paste replaces it, unless the field cannot take typing.
        const bool terminal
            = element && m_accessibility->role(*element, timeout) == Accessibility::Role::terminal;
        captured.editable = !terminal;
        if (element && focusedPID == captured.appPID)
            captured.element = element;
    }
    return captured;
}

} // namespace lumavert
