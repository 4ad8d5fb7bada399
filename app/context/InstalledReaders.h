#pragma once

#include "platform/Accessibility.h"
#include "platform/AccessibilityReader.h"
#include "platform/TextSelection.h"
#include "platform/Workspace.h"

namespace lumavert {

// Fills the backends that a reader of other applications' windows was not given (its
// `accessibility`, `reader`, `selection` and `workspace`) with the installed ones: tests hand it
// fakes, the application leaves them empty.
template<typename Dependencies> void useInstalledReaders(Dependencies& dependencies)
{
    if (!dependencies.accessibility)
        dependencies.accessibility = Accessibility::current();
    if (!dependencies.reader)
        dependencies.reader = AccessibilityReader::current();
    if (!dependencies.selection)
        dependencies.selection = TextSelection::current();
    if (!dependencies.workspace)
        dependencies.workspace = Workspace::current();
}

} // namespace lumavert
