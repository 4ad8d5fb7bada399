#include "app/ask/FocusedField.h"

#include "app/ask/OffMainThread.h"
#include "app/context/InstalledReaders.h"
#include "app/writing/SelectionCapture.h"
#include "base/Log.h"
#include "core/agent/AgentSelection.h"
#include "core/agent/CursorText.h"
#include "core/agent/DraftSpan.h"
#include "core/agent/TerminalCommand.h"

namespace lumavert {
namespace {

using Role = Accessibility::Role;

// At most `units` UTF-16 units, never half a character.
QString cutAt(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    if (units > 0 && text.at(units - 1).isHighSurrogate())
        --units;
    return text.left(units);
}

} // namespace

FocusedField::FocusedField()
    : FocusedField(Dependencies {})
{
}

FocusedField::FocusedField(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    useInstalledReaders(m_dependencies);
    if (!m_dependencies.clock)
        m_dependencies.clock = &Clock::system();
}

bool FocusedField::isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

std::optional<FocusedField::Element> FocusedField::focusedOf(
    qint32 pid, Accessibility::Timeout limit) const
{
    Accessibility& accessibility = *m_dependencies.accessibility;
    const auto element = accessibility.focusedElement(limit);
    if (!element || accessibility.processID(*element, limit) != pid)
        return std::nullopt;
    return element;
}

std::optional<FocusedField::Focused> FocusedField::focusedRange(qint32 pid) const
{
    const auto element = focusedOf(pid, timeout);
    if (!element)
        return std::nullopt;
    const auto range = m_dependencies.accessibility->selectedRange(*element, timeout);
    if (!range)
        return std::nullopt;
    return Focused { *element, range->location, range->length };
}

FocusedField::TerminalRead FocusedField::readTerminal(qint32 pid, bool readTitle) const
{
    TerminalRead read;
    AccessibilityReader& reader = *m_dependencies.reader;
    if (readTitle) {
        if (const auto application = reader.application(pid, timeout)) {
            if (const auto window = reader.focusedWindow(*application, timeout))
                read.title = reader.name(*window, timeout);
        }
    }
    if (const auto focused = focusedRange(pid); focused && focused->length > 0) {
        const auto value = m_dependencies.accessibility->value(focused->element, timeout);
        if (value && focused->location >= 0 && focused->location + focused->length <= value->size())
            read.selection = value->mid(focused->location, focused->length);
    }
    return read;
}

bool FocusedField::focusIsTerminal(qint32 pid) const
{
    AccessibilityReader& reader = *m_dependencies.reader;
    const auto application = reader.application(pid, timeout);
    const auto element = application ? reader.focusedElement(*application, timeout) : std::nullopt;
    if (!element)
        return false;
    const auto role = reader.role(*element, timeout);
    for (const auto& label :
        { reader.description(*element, timeout), reader.name(*element, timeout) }) {
        if (TerminalCommand::isTerminalField(role, label))
            return true;
    }
    return false;
}

std::optional<QString> FocusedField::readDocument(qint32 pid) const
{
    const auto element = focusedOf(pid, documentTimeout);
    if (!element)
        return std::nullopt;
    AccessibilityReader& reader = *m_dependencies.reader;
    if (reader.role(*element, documentTimeout) == Role::passwordText)
        return std::nullopt;
    // AT-SPI counts code points: two units each at most.
    const auto count = reader.characterCount(*element, documentTimeout);
    if (!count || *count * 2 <= documentThreshold)
        return std::nullopt;
    const auto text = reader.text(*element, 0, std::min(*count, fieldLimit), documentTimeout);
    if (!text || text->size() <= documentThreshold)
        return std::nullopt;
    return cutAt(*text, fieldLimit);
}

std::vector<QRectF> FocusedField::pieces(const Element& element, const Span& span,
    const std::optional<QString>& text, qint64 textLocation, const QList<QRectF>& screens) const
{
    TextSelection& selection = *m_dependencies.selection;
    // Lines counted from the one that holds the span's start.
    std::vector<Span> lines;
    const TextHighlight::LineRange lineRange = [&](qint64 line) -> std::optional<Span> {
        while (qint64(lines.size()) <= line) {
            const qint64 start = lines.empty() ? span.location : *lines.back().end();
            const auto found = selection.lineAt(element, int(start), timeout);
            if (!found || found->length <= 0)
                return std::nullopt;
            lines.push_back({ found->location, found->length });
        }
        return lines[size_t(line)];
    };
    const TextHighlight::Bounds bounds = [&](const Span& piece) {
        return selection.bounds(
            element, Accessibility::Range { int(piece.location), int(piece.length) }, timeout);
    };
    std::vector<QRectF> rectangles
        = TextHighlight::lineRects(span, 0, lineRange, bounds, text, textLocation, lineLimit);
    if (rectangles.empty()) {
        if (auto whole = bounds(span))
            rectangles.push_back(*whole);
    }
    return TextHighlight::rects(rectangles, m_dependencies.reader->frame(element, timeout),
        std::vector<QRectF>(screens.begin(), screens.end()));
}

std::vector<QRectF> FocusedField::readSelectionLines(qint32 pid, const QList<QRectF>& screens) const
{
    const auto focused = focusedRange(pid);
    if (!focused || focused->length <= 0)
        return {};
    const auto text = m_dependencies.accessibility->value(focused->element, timeout);
    return pieces(focused->element, Span { focused->location, focused->length }, text, 0, screens);
}

std::vector<QRectF> FocusedField::insertedTextLines(
    const QString& text, qint32 pid, const QList<QRectF>& screens) const
{
    const auto focused = focusedRange(pid);
    if (!focused)
        return {};
    const auto window = TextHighlight::tailWindow(focused->location, text.size());
    if (!window)
        return {};
    const Accessibility::Range range { int(window->location), int(window->length) };
    auto windowText = m_dependencies.selection->text(focused->element, range, timeout);
    if (!windowText) {
        const auto value = m_dependencies.accessibility->value(focused->element, timeout);
        if (!value || value->size() < *window->end())
            return {};
        windowText = value->mid(window->location, window->length);
    }
    const auto typed = TextHighlight::spanAtEnd(text, *windowText, window->location);
    if (!typed)
        return {};
    return pieces(focused->element, *typed, windowText, window->location, screens);
}

bool FocusedField::isFocusedElement(const Element& element, qint32 pid) const
{
    const auto focused = focusedOf(pid, timeout);
    return focused && *focused == element;
}

QCoro::Task<std::optional<FocusedField::HiddenSelection>> FocusedField::readHiddenSelection(
    qint32 pid, std::optional<QString> bundleID, std::shared_ptr<const CopyConsent> consent) const
{
    struct Seen
    {
        QString text;
        std::optional<qint64> length;
        std::optional<Role> role;
        std::optional<QString> description;
        std::optional<QString> primary;
    };
    const FocusedField self = *this;
    auto reading = offMainThread<Seen>([self, pid] {
        Seen read;
        const Dependencies& d = self.m_dependencies;
        if (const auto element = self.focusedOf(pid, timeout)) {
            read.role = d.accessibility->role(*element, timeout);
            read.description = d.reader->description(*element, timeout);
            const auto range = d.accessibility->selectedRange(*element, timeout);
            if (range)
                read.length = range->length;
            const auto value = d.accessibility->value(*element, timeout);
            if (read.role != Role::passwordText && range && value && range->length > 0
                && range->location + range->length <= value->size())
                read.text = value->mid(range->location, range->length);
        }
        if (isBlank(read.text)) {
            // The nearest there is to a web page's own selection: the primary selection, when
            // this application owns it.
            const auto primary = d.selection->primary(timeout);
            if (primary && primary->ownerPID == pid && read.role != Role::passwordText)
                read.primary = primary->text;
        }
        return read;
    });
    const Seen seen = co_await reading;
    if (!isBlank(seen.text))
        co_return HiddenSelection { seen.text, false };
    if (!isBlank(seen.primary))
        co_return HiddenSelection { *seen.primary, false };
    const Dependencies& d = m_dependencies;
    if (!d.pasteboard || !d.keys
        || !AgentSelection::shouldCopyForAgent(
            seen.text, seen.length, seen.role, bundleID, seen.description))
        co_return std::nullopt;
    const auto front = d.workspace->frontmostApplication();
    if (!front || front->processIdentifier != pid)
        co_return std::nullopt;
    if (consent && !consent->mayCopy())
        co_return std::nullopt;
    SelectionCapture capture(d.accessibility, d.workspace, d.selection,
        SelectionCapture::Copying { d.pasteboard, d.keys });
    const auto copied = co_await capture.copyThroughPasteboard(pid, *d.clock);
    if (isBlank(copied))
        co_return std::nullopt;
    co_return HiddenSelection { *copied, true };
}

QCoro::Task<std::optional<FocusedField::DraftSelection>> FocusedField::replaceDraftInField(
    QString from, QString to, qint32 pid, bool textAfterSeen) const
{
    struct Found
    {
        std::optional<Focused> focused;
        std::optional<QString> text;
    };
    const FocusedField self = *this;
    auto reading = offMainThread<Found>([self, pid] {
        Found read;
        read.focused = self.focusedRange(pid);
        if (read.focused) {
            if (const auto value
                = self.m_dependencies.accessibility->value(read.focused->element, timeout))
                read.text = cutAt(*value, fieldLimit);
        }
        return read;
    });
    const Found found = co_await reading;
    const QLoggingCategory& log = Log::agent();
    if (!found.focused) {
        qCInfo(log) << "replace: no focused field";
        co_return std::nullopt;
    }
    const Focused before = *found.focused;
    const auto notFound
        = [&log](qint64 length) {
              qCInfo(log).noquote()
                  << QStringLiteral("replace: draft not found (field %1 chars)").arg(length);
          };
    if (!found.text) {
        notFound(-1);
        co_return std::nullopt;
    }
    const QString text = *found.text;
    const auto span = DraftSpan::locate(from, to, text, before.location);
    if (!span || !span->isUsable() || *span->end() > text.size()) {
        notFound(text.size());
        co_return std::nullopt;
    }
    if (!CursorText::onlyWhitespaceAfter(*span, text, textAfterSeen)) {
        qCInfo(log) << "replace: the draft named stops before text the AI never saw";
        co_return std::nullopt;
    }
    const Accessibility::Range wanted { int(span->location), int(span->length) };
    auto selecting = offMainThread<bool>([self, before, wanted] {
        return self.m_dependencies.selection->select(before.element, wanted, timeout);
    });
    if (!co_await selecting) {
        qCInfo(log) << "replace: the app refused the selection";
        co_return std::nullopt;
    }

    std::optional<Focused> last;
    for (int read = 0; read < verifyReads; ++read) {
        co_await m_dependencies.clock->sleep(verifyWait);
        auto verifying
            = offMainThread<std::optional<Focused>>([self, pid] { return self.focusedRange(pid); });
        last = co_await verifying;
        if (last && last->location == wanted.location && last->length == wanted.length) {
            qCInfo(log).noquote() << QStringLiteral("replace: selected %1+%2 of %3, caret was %4")
                                         .arg(wanted.location)
                                         .arg(wanted.length)
                                         .arg(text.size())
                                         .arg(before.location);
            co_return DraftSelection { last->element, *span,
                text.mid(wanted.location, wanted.length) };
        }
    }
    qCInfo(log).noquote() << QStringLiteral("replace: asked for %1+%2, got %3+%4")
                                 .arg(wanted.location)
                                 .arg(wanted.length)
                                 .arg(last ? last->location : -1)
                                 .arg(last ? last->length : -1);
    auto restoring = offMainThread<bool>([self, before] {
        return self.m_dependencies.selection->select(
            before.element, Accessibility::Range { before.location, before.length }, timeout);
    });
    co_await restoring;
    co_return std::nullopt;
}

} // namespace lumavert
