#pragma once

#include "platform/Accessibility.h"

#include <QString>

#include <optional>

namespace lumavert::AgentSelection {

// Roles whose selection a copy command can read.
bool isTextRole(Accessibility::Role role);

// Whether the writing tools should fetch the selection with a copy command, from what
// accessibility gave for the focused element.
bool shouldCopy(const std::optional<QString>& selection, std::optional<qint64> selectedLength,
    const std::optional<Accessibility::Role>& role, const std::optional<QString>& bundleID,
    const std::optional<QString>& description);
// The same for the agent, which never copies when nothing is known about the element.
bool shouldCopyForAgent(const std::optional<QString>& selection,
    std::optional<qint64> selectedLength, const std::optional<Accessibility::Role>& role,
    const std::optional<QString>& bundleID, const std::optional<QString>& description);
// An absent identifier counts as a code editor: a copy there may copy a whole line.
bool isCodeEditor(const std::optional<QString>& bundleID);
// The "vscode-editor-data" item of a copy says it was made with nothing selected.
bool isFromEmptySelection(const std::optional<QString>& editorData);
std::optional<QString> firstNonBlank(
    const std::optional<QString>& first, const std::optional<QString>& second);
// Equal once no-break spaces, CR LF line ends and surrounding white space are set aside.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b);

} // namespace lumavert::AgentSelection
