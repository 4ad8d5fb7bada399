#pragma once

#include <QString>

namespace lumavert::PillMessageText {

// A one-line message whose first paste keys ("Ctrl+V", "Ctrl+Shift+V", "Shift+Insert") are
// drawn as a key cap between the text around it.
struct Parts
{
    // The whole text when there is no key cap; otherwise the text before it, trimmed.
    QString before;
    bool hasKeycap = false;
    // The keys with spaces between them: "Ctrl Shift V".
    QString keycap;
    // The text after the key cap, trimmed; empty when nothing follows.
    QString after;
    bool operator==(const Parts&) const = default;
};

Parts split(const QString& text);

} // namespace lumavert::PillMessageText
