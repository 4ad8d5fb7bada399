#pragma once

#include "app/context/PointerText.h"
#include "platform/Accessibility.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace lumavert {

// The text the writing tools work on and where it came from, so a result can go back there.
struct CapturedSelection
{
    QString text;
    std::optional<qint32> appPID;
    std::optional<QString> bundleID;
    std::optional<QString> appName;
    // The text field, and the selected range in it in UTF-16 units.
    std::optional<Accessibility::Element> element;
    std::optional<Accessibility::Range> range;
    // The text can be replaced in place.
    bool editable = false;
    // On screen in desktop pixels, origin at the top left.
    std::optional<QRectF> anchor;
    // The paragraph under the pointer rather than a selection.
    bool fromPointer = false;
    // Read from a box drawn on the screen.
    bool fromLens = false;
    // Obtained by a copy through the clipboard rather than read directly.
    bool copied = false;
    // The try-it sheet's practice text, in this application.
    bool practice = false;

    // A text-lens reading: anchored at its box, not editable, of no application.
    static CapturedSelection lens(const QString& text, const QRectF& box)
    {
        CapturedSelection selection;
        selection.text = text;
        selection.anchor = box;
        selection.fromLens = true;
        return selection;
    }

    // The text under the pointer as a selection: replaceable in place exactly when it has a
    // range in its field.
    static CapturedSelection pointer(const PointerTarget& target)
    {
        CapturedSelection selection;
        selection.text = target.text;
        selection.appPID = target.pid;
        selection.bundleID = target.bundleID;
        selection.appName = target.appName;
        selection.element = target.element;
        selection.range = target.range;
        selection.editable = target.range.has_value();
        selection.anchor = target.anchor;
        selection.fromPointer = true;
        return selection;
    }

    // An accessibility rectangle as an anchor: both already have the top-left origin of the
    // desktop, so nothing flips; nothing for a rectangle of no size, one 10000 pixels or more
    // on a side, or one that meets no screen.
    static std::optional<QRectF> anchorRect(const QRectF& rect, const QList<QRectF>& screens)
    {
        if (!(rect.width() > 0 || rect.height() > 0) || rect.width() >= 10000
            || rect.height() >= 10000)
            return std::nullopt;
        // A line of no width still meets the screen it lies on.
        const auto meets = [](double from, double length, double start, double span) {
            return length <= 0 ? from >= start && from < start + span
                               : from < start + span && from + length > start;
        };
        for (const QRectF& screen : screens)
            if (meets(rect.x(), rect.width(), screen.x(), screen.width())
                && meets(rect.y(), rect.height(), screen.y(), screen.height()))
                return rect;
        return std::nullopt;
    }

    bool operator==(const CapturedSelection&) const = default;
};

} // namespace lumavert
