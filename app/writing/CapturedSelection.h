#pragma once

#include "platform/Accessibility.h"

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

    bool operator==(const CapturedSelection&) const = default;
};

} // namespace lumavert
