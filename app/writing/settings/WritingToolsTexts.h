#pragma once

#include "base/CustomTool.h"
#include "base/WritingTool.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/WritingToolsTrigger.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumavert {

// The fixed texts of the writing-tools page: what each built-in tool does with a sample, the
// starter templates, and how the page names keys.
namespace WritingToolsTexts {

struct Sample
{
    std::optional<QString> before;
    std::optional<QString> after;
    bool operator==(const Sample&) const = default;
};

// The tools that get a card, in the panel's order: the editing tools, then the reading tools.
QList<WritingTool> pageTools();
QString toolDetail(WritingTool tool);
Sample toolSample(WritingTool tool);

// Four templates a tool of the user's own can start from; each keeps its identifier for the
// life of the process.
const QList<CustomTool>& starterTemplates();
// A new tool with nothing in it yet.
CustomTool blankTool();

// The talk key as the spoken hint names it ("right Alt").
QString talkKeyName(HotkeyKey key);
// The keys whose double tap opens the panel, as one keycap label ("Alt Alt"); "Shortcut" when
// only the shortcut does.
QString doubleTapKeys(WritingToolsTrigger trigger);
// How the panel opens: the recorded shortcut's text when there is one, else the double tap.
QString openKey(const QString& shortcutText, WritingToolsTrigger trigger);
// "Ctrl+3" for a tile's number in the panel.
QString numberKey(int number);

} // namespace WritingToolsTexts
} // namespace lumavert
