#include "app/writing/SelectionCapture.h"

#include "app/context/PanelPlacement.h"
#include "base/HandOver.h"
#include "base/PrivateApps.h"
#include "core/agent/AgentSelection.h"
#include "core/agent/ScreenPick.h"
#include "core/agent/TerminalCommand.h"
#include "core/foundation/Deadline.h"
#include "core/input/AppQuirks.h"
#include "core/input/PasteInserter.h"
#include "core/input/PasteboardSnapshot.h"

#include <QCoreApplication>

namespace lumavert {
namespace {

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool isTerminalApp(const QString& bundleID)
{
    return AppQuirks::forcePaste().contains(bundleID)
        || AppQuirks::pastesWithShiftInsert().contains(bundleID);
}

std::optional<QString> itemText(Pasteboard& pasteboard, const QString& type)
{
    for (const Pasteboard::Item& item : pasteboard.items()) {
        for (const auto& [itemType, data] : item) {
            if (itemType == type)
                return QString::fromUtf8(data);
        }
    }
    return std::nullopt;
}

std::optional<QString> plainText(Pasteboard& pasteboard)
{
    if (auto text = itemText(pasteboard, Pasteboard::plainTextType))
        return text;
    return itemText(pasteboard, QStringLiteral("text/plain"));
}

// The copied text, unless an editor says it copied a whole line for want of a selection.
std::optional<QString> copiedText(Pasteboard& pasteboard)
{
    auto text = plainText(pasteboard);
    if (text
        && AgentSelection::isFromEmptySelection(
            itemText(pasteboard, SelectionCapture::editorDataType)))
        return std::nullopt;
    return text;
}

} // namespace

SelectionCapture::SelectionCapture(std::shared_ptr<Accessibility> accessibility,
    std::shared_ptr<Workspace> workspace, std::shared_ptr<TextSelection> selection, Copying copying)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
    , m_selection(std::move(selection))
    , m_copying(std::move(copying))
{
}

QCoro::Task<std::optional<CapturedSelection>> SelectionCapture::capture(
    std::chrono::milliseconds budget, Clock& clock)
{
    using namespace deadline_internal;
    auto box = std::make_shared<ResumeOnce<std::optional<Read>>>();
    // A copy of the reader: a read that outlasts its waiter holds only its own backends, and
    // each of its calls has its own time-out, so the worker comes free again.
    const QFuture<void> reading
        = runInPool([box, reader = *this]() mutable { box->resume(reader.read()); });
    CancelToken timer;
    offerNothingAfter<Read>(box, &clock, budget, timer);
    // Awaited as a named object: GCC 12 destroys some temporaries of a co_await twice.
    InstallAwaiter<Read> installing(box);
    std::optional<Read> done = co_await installing;
    timer.cancel();
    if (!done)
        co_return std::nullopt;
    // The clipboard and the keys belong to the main thread: the copy runs here.
    SelectionCapture self = *this;
    CapturedSelection captured = co_await self.copyIfUnseen(std::move(*done), clock);
    co_return captured;
}

CapturedSelection SelectionCapture::capture()
{
    return read().captured;
}

SelectionCapture::Read SelectionCapture::read()
{
    Read result;
    CapturedSelection& captured = result.captured;
    Seen& seen = result.seen;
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
    // Ctrl+C goes to the window in front, which must be the one read, and never one of this
    // program's own: its panels copy their own text over the user's clipboard.
    seen.copyForbidden = !app || !front || front->processIdentifier != app->processIdentifier
        || app->processIdentifier == qint32(QCoreApplication::applicationPid())
        || isTerminalApp(app->bundleIdentifier) || ScreenPick::isSystemAgent(app->bundleIdentifier)
        || ContextHints::isPrivateApp(app->bundleIdentifier);
    if (app && ContextHints::isPrivateApp(app->bundleIdentifier))
        return result;

    if (element && focusedPID && captured.appPID == focusedPID) {
        const auto role = m_accessibility->role(*element, timeout);
        seen.role = role;
        if (role == Accessibility::Role::passwordText || role == Accessibility::Role::terminal
            || TerminalCommand::isTerminalField(role, std::nullopt))
            seen.copyForbidden = true;
        if (role == Accessibility::Role::passwordText)
            return result;
        const auto value = m_accessibility->value(*element, timeout);
        const auto range = m_accessibility->selectedRange(*element, timeout);
        if (range)
            seen.selectedLength = range->length;
        if (value && range && range->location >= 0 && range->length > 0
            && range->location + range->length <= value->size())
            seen.selection = value->mid(range->location, range->length);
        if (seen.selection && !isBlank(*seen.selection)) {
            captured.text = *seen.selection;
            captured.element = element;
            captured.range = range;
            // A field that takes typing but no write through accessibility (Chromium's) keeps
            // the text selected, so a paste replaces it.
            captured.editable = role != Accessibility::Role::terminal
                && (m_accessibility->canSetSelectedText(*element, timeout)
                    || m_accessibility->isEditable(*element, timeout) == true);
            if (const auto box = m_selection->bounds(*element, *range, timeout)) {
                const bool windowRelative = m_workspace->frontmostWindowUnplaced();
                const auto surface = windowRelative && captured.appPID
                    ? m_workspace->windowSurface(*captured.appPID)
                    : std::nullopt;
                captured.anchor = PanelPlacement::onDesktop(*box, windowRelative,
                    surface ? std::optional<QPointF>(surface->topLeft()) : std::nullopt);
            }
            return result;
        }
        result.element = element;
        result.range = range;
    }

    // No selection over accessibility: the primary selection, when this application owns it.
    const auto primary = m_selection->primary(timeout);
    if (primary && !isBlank(primary->text) && primary->ownerPID && captured.appPID
        && *primary->ownerPID == *captured.appPID) {
        captured.text = primary->text;
        captured.copied = true;
        // Still selected there, so a paste replaces it, unless the field cannot take typing.
        const bool terminal = (captured.bundleID && isTerminalApp(*captured.bundleID))
            || (element
                && m_accessibility->role(*element, timeout) == Accessibility::Role::terminal);
        captured.editable = !terminal;
        if (element && focusedPID == captured.appPID)
            captured.element = element;
    }
    return result;
}

QCoro::Task<CapturedSelection> SelectionCapture::copyIfUnseen(Read read, Clock& clock)
{
    CapturedSelection captured = std::move(read.captured);
    const Seen& seen = read.seen;
    if (!isBlank(captured.text) || seen.copyForbidden || !captured.appPID || !m_copying.pasteboard
        || !m_copying.keys
        || !AgentSelection::shouldCopy(
            seen.selection, seen.selectedLength, seen.role, captured.bundleID, seen.description))
        co_return captured;
    const auto copied = co_await copyThroughPasteboard(*captured.appPID, clock);
    if (!copied || isBlank(*copied))
        co_return captured;
    captured.text = *copied;
    captured.copied = true;
    if (!captured.element) {
        captured.element = read.element;
        captured.range = read.range;
    }
    if (captured.element && !captured.editable && seen.role)
        captured.editable = AgentSelection::isTextRole(*seen.role);
    // A caret there: a paste replaces what was copied.
    if (captured.range && (captured.range->length == 0 || captured.range->length == 1))
        captured.editable = true;
    co_return captured;
}

QCoro::Task<std::optional<QString>> SelectionCapture::copyThroughPasteboard(
    qint32 pid, Clock& clock)
{
    // Copies of what the frame uses: the caller may let go of the reader meanwhile.
    const std::shared_ptr<Pasteboard> pasteboard = m_copying.pasteboard;
    const std::shared_ptr<KeySynthesizer> keys = m_copying.keys;
    const std::shared_ptr<Workspace> workspace = m_workspace;
    if (!pasteboard || !keys || !workspace)
        co_return std::nullopt;

    // Ctrl+C with the user's Alt still down would be another shortcut.
    constexpr KeySynthesizer::Modifiers held = KeySynthesizer::shift | KeySynthesizer::control
        | KeySynthesizer::alt | KeySynthesizer::super;
    for (int look = 0; look < modifierLooks && (keys->heldModifiers() & held); ++look)
        co_await clock.sleep(modifierWait);

    const PasteboardSnapshot saved = PasteboardSnapshot::take(*pasteboard, std::nullopt);
    // Ctrl+C would drop a password manager's copy for good: it is never put back.
    if (saved.concealed)
        co_return std::nullopt;
    const qint64 before = pasteboard->changeCount();
    // The user may have switched windows while we waited: a copy there could take anything.
    const auto front = workspace->frontmostApplication();
    if (!front || front->processIdentifier != pid)
        co_return std::nullopt;
    PasteInserter inserter(pasteboard, keys, clock);
    if (!co_await inserter.postCopy())
        co_return std::nullopt;

    const auto restore = [&] {
        if (pasteboard->changeCount() != before)
            PasteboardSnapshot::restore(*pasteboard, saved);
    };
    for (int poll = 0; poll < copyPolls; ++poll) {
        co_await clock.sleep(copyPoll);
        if (pasteboard->changeCount() == before)
            continue;
        if (!plainText(*pasteboard))
            break;
        if (auto text = copiedText(*pasteboard)) {
            restore();
            co_return text;
        }
        break;
    }
    co_await clock.sleep(finalWait);
    if (pasteboard->changeCount() == before)
        co_return std::nullopt;
    std::optional<QString> text = copiedText(*pasteboard);
    restore();
    co_return text;
}

} // namespace lumavert
