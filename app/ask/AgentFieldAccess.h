#pragma once

#include "core/agent/TextHighlight.h"
#include "platform/Accessibility.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// A terminal's selected text and its window's title.
struct TerminalRead
{
    std::optional<QString> selection;
    std::optional<QString> title;
    bool operator==(const TerminalRead&) const = default;
};

// A second try at a selection that came back blank; `copied` when it came through a copy.
struct HiddenSelection
{
    QString text;
    bool copied = false;
    bool operator==(const HiddenSelection&) const = default;
};

// A draft the model named, now the selection of its field.
struct DraftSelection
{
    Accessibility::Element element;
    // UTF-16 units of the field's text.
    TextHighlight::Span span;
    // What stood in the span when it was selected.
    QString text;
    bool operator==(const DraftSelection&) const = default;
};

// Asked just before a hidden selection is copied through the clipboard, so that what changed
// since the read began (a private window found, a privacy level lowered) still stops the copy.
// Main thread.
class CopyConsent
{
public:
    virtual ~CopyConsent() = default;
    virtual bool mayCopy() const = 0;
};

// The voice agent's reads of the focused field of another application, and its one write:
// selecting a draft. Every synchronous call blocks on accessibility time-outs, so callers run
// them off the main thread. Offsets are UTF-16 units; rectangles are desktop pixels with the
// origin at the top left. A failed read gives nothing, never an error.
class AgentFieldAccess
{
public:
    virtual ~AgentFieldAccess() = default;

    // The focused element's selection and, with `readTitle`, the focused window's title.
    virtual TerminalRead readTerminal(qint32 pid, bool readTitle) = 0;
    // Whether the focused element is a terminal inside an editor.
    virtual bool focusIsTerminal(qint32 pid) = 0;
    // The whole text of a focused field longer than 4000 characters, at most 40000.
    virtual std::optional<QString> readDocument(qint32 pid) = 0;
    // Where the focused field's selection lies on screen, one rectangle per line.
    virtual std::vector<QRectF> readSelectionLines(qint32 pid, const QList<QRectF>& screens) = 0;
    // The selection read again, from web content, or by a copy; `consent` is asked just before
    // copying. Main thread.
    virtual QCoro::Task<std::optional<HiddenSelection>> readHiddenSelection(
        qint32 pid, std::optional<QString> bundleID, std::shared_ptr<const CopyConsent> consent)
        = 0;
    // Whether `element` is the application's focused element.
    virtual bool isFocusedElement(const Accessibility::Element& element, qint32 pid) = 0;
    // Finds the draft that starts with `from` and ends with `to` and selects it; nothing when
    // it is missing, not unique, refused, or (unless `textAfterSeen`) followed by text. Main
    // thread; the reads run elsewhere.
    virtual QCoro::Task<std::optional<DraftSelection>> replaceDraftInField(
        QString from, QString to, qint32 pid, bool textAfterSeen)
        = 0;
    // Where a text just typed before the caret lies on screen.
    virtual std::vector<QRectF> insertedTextLines(
        const QString& text, qint32 pid, const QList<QRectF>& screens)
        = 0;

    // None, or only white space and line breaks.
    static bool isBlank(const std::optional<QString>& text)
    {
        return !text || text->trimmed().isEmpty();
    }
};

} // namespace lumavert
