#pragma once

#include "base/CustomTool.h"
#include "base/Skill.h"
#include "core/foundation/Snippet.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// Everything the agent is given for one spoken request.
struct AgentRequest
{
    // Where the mouse pointer was: the screenshot it is on (1 is where the user works) and
    // 0...1000 across and down that screen from its top-left corner.
    struct Spot
    {
        int screen = 1;
        int x = 0;
        int y = 0;
        bool operator==(const Spot&) const = default;
    };

    QString spoken;
    std::optional<QString> selection;
    std::optional<QString> beforeCursor;
    std::optional<QString> afterCursor;
    std::optional<QString> document;
    // As the conversation scope renders it, with its speaker tags and place markers.
    std::optional<QString> conversation;
    std::optional<QString> pointedMessage;
    // The images themselves travel beside the prompt.
    int screenshots = 0;
    std::optional<Spot> pointer;
    std::optional<QString> appName;
    std::optional<QString> windowTitle;
    std::optional<QString> userName;
    bool inTerminal = false;
    std::optional<QString> answerWindow;
    std::vector<CustomTool> customTools;
    std::optional<QString> styleChoice;
    std::vector<Snippet> snippets;
    std::vector<Skill> skills;
    // No picture of the screen, because the system may not take one.
    bool screenUnavailable = false;

    AgentRequest() = default;
    explicit AgentRequest(QString spoken)
        : spoken(std::move(spoken))
    {
    }

    bool operator==(const AgentRequest&) const = default;
};

} // namespace lumavert
