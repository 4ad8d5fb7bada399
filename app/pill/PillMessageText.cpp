#include "app/pill/PillMessageText.h"

#include "core/base/Text.h"

namespace lumavert::PillMessageText {

Parts split(const QString& text)
{
    const qsizetype at = text.indexOf(pasteShortcut, 0, Qt::CaseSensitive);
    if (at < 0)
        return { text, false, {}, {} };
    return { Text::trimSpacesAndTabs(text.left(at)), true, pasteKeycap,
        Text::trimSpacesAndTabs(text.mid(at + pasteShortcut.size())) };
}

} // namespace lumavert::PillMessageText
