#include "core/input/PasteKeys.h"

#include "core/input/AppQuirks.h"
#include "platform/Workspace.h"

namespace lumavert::PasteKeys {

PasteShortcut of(const QString& bundleID, bool terminal)
{
    if (AppQuirks::pastesWithShiftInsert().contains(bundleID))
        return PasteShortcut::shiftInsert;
    if (AppQuirks::pastesOnceClipboardSeen().contains(bundleID))
        return PasteShortcut::terminalOnceSeen;
    if (terminal || AppQuirks::forcePaste().contains(bundleID))
        return PasteShortcut::terminal;
    return PasteShortcut::standard;
}

PasteShortcut ofFront(Workspace& workspace)
{
    const auto front = workspace.frontmostApplication();
    return of(front ? front->bundleIdentifier : QString());
}

QString name(PasteShortcut shortcut)
{
    switch (shortcut) {
    case PasteShortcut::standard:
        break;
    case PasteShortcut::terminal:
    case PasteShortcut::terminalOnceSeen:
        return QStringLiteral("Ctrl+Shift+V");
    case PasteShortcut::shiftInsert:
        return QStringLiteral("Shift+Insert");
    }
    return QStringLiteral("Ctrl+V");
}

} // namespace lumavert::PasteKeys
