#include "app/pill/PillMessageText.h"

#include "base/Text.h"
#include "core/input/PasteKeys.h"

namespace lumavert::PillMessageText {

Parts split(const QString& text)
{
    qsizetype at = -1;
    QString keys;
    for (const PasteShortcut shortcut :
        { PasteShortcut::standard, PasteShortcut::terminal, PasteShortcut::shiftInsert }) {
        const QString name = PasteKeys::name(shortcut);
        const qsizetype found = text.indexOf(name, 0, Qt::CaseSensitive);
        if (found >= 0 && (at < 0 || found < at)) {
            at = found;
            keys = name;
        }
    }
    if (at < 0)
        return { text, false, {}, {} };
    return { Text::trimSpacesAndTabs(text.left(at)), true,
        QString(keys).replace(QLatin1Char('+'), QLatin1Char(' ')),
        Text::trimSpacesAndTabs(text.mid(at + keys.size())) };
}

} // namespace lumavert::PillMessageText
