#pragma once

#include "base/CustomTool.h"
#include "base/Skill.h"
#include "base/WritingTool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert {

// One writing-tools run on a text.
struct WritingRequest
{
    // Not used when `custom` is present.
    WritingTool tool = WritingTool::magicFix;
    // The selected or typed text; may be empty.
    QString text;
    // The tone id, the target-language tag, the explanation's language tag, or the instruction.
    std::optional<QString> option;
    std::optional<WritingTone::Strength> strength;
    // Text read from the screen around the selection.
    std::optional<QString> screen;
    // Versions of the result already shown in this run, oldest first.
    QStringList shown;
    std::optional<CustomTool> custom;
    // The writing guides that apply to this run; set after construction.
    QList<Skill> skills;

    WritingRequest(WritingTool tool, QString text, std::optional<QString> option = std::nullopt,
        std::optional<WritingTone::Strength> strength = std::nullopt,
        std::optional<QString> screen = std::nullopt, QStringList shown = {},
        std::optional<CustomTool> custom = std::nullopt)
        : tool(tool)
        , text(std::move(text))
        , option(std::move(option))
        , strength(strength)
        , screen(std::move(screen))
        , shown(std::move(shown))
        , custom(std::move(custom))
    {
    }

    bool operator==(const WritingRequest&) const = default;
};

} // namespace lumavert
