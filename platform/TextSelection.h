#pragma once

#include "platform/Accessibility.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// The selection in another application's text beyond what insertion needs: putting it back,
// focusing its field, where it is on screen, and the X primary selection. Ranges are UTF-16
// code units; rectangles are desktop pixels with the origin at the top left.
class TextSelection
{
public:
    using Element = Accessibility::Element;
    using Range = Accessibility::Range;
    using Timeout = Accessibility::Timeout;

    // The text last selected anywhere, and the process that owns it when that can be told.
    struct Primary
    {
        QString text;
        std::optional<qint32> ownerPID;
        bool operator==(const Primary&) const = default;
    };

    virtual ~TextSelection() = default;

    // Selects the range in the element; false when it refused or did not answer.
    virtual bool select(const Element& element, Range range, Timeout timeout) = 0;
    virtual bool focus(const Element& element, Timeout timeout) = 0;
    virtual std::optional<QRectF> bounds(const Element& element, Range range, Timeout timeout) = 0;
    // The element's text in the range; nothing when it cannot be read.
    virtual std::optional<QString> text(const Element& element, Range range, Timeout timeout) = 0;
    // The range of the line as laid out on screen that holds the character at `index` (the end
    // of the text counts as the last line's); nothing when the element does not say.
    virtual std::optional<Range> lineAt(const Element& element, int index, Timeout timeout) = 0;
    // Nothing when no application owns it, or its owner does not hand the text over within
    // `timeout` (a frozen owner never does).
    virtual std::optional<Primary> primary(Timeout timeout) = 0;
    // Brings the application's window to the front; false when it has none or was refused.
    virtual bool activate(qint32 pid) = 0;

    // Where the mouse pointer is.
    virtual std::optional<QPointF> pointer() = 0;
    // The deepest element under `point` in the topmost window there; nothing when that window is
    // one of this process's own (whatever lies beneath it) or its application is not readable.
    virtual std::optional<Element> elementAt(QPointF point, Timeout timeout) = 0;
    // The UTF-16 index of the character at `point` in the element's text; nothing when the
    // element does not say.
    virtual std::optional<int> indexAt(const Element& element, QPointF point, Timeout timeout) = 0;

    // The process's backend, installed at start-up; one that does nothing until then.
    static std::shared_ptr<TextSelection> current();
    static void install(std::shared_ptr<TextSelection> selection);
};

} // namespace lumavert
