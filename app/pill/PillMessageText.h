#pragma once

#include <QString>

namespace lumavert::PillMessageText {

// A one-line message whose first "Ctrl+V" is drawn as a key cap between the text around it.
struct Parts
{
    // The whole text when there is no key cap; otherwise the text before it, trimmed.
    QString before;
    bool hasKeycap = false;
    QString keycap;
    // The text after the key cap, trimmed; empty when nothing follows.
    QString after;
    bool operator==(const Parts&) const = default;
};

inline const QString pasteShortcut = QStringLiteral("Ctrl+V");
inline const QString pasteKeycap = QStringLiteral("Ctrl V");

Parts split(const QString& text);

} // namespace lumavert::PillMessageText
