#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace lumavert {

// What a dictation's transcript turned out to be for, once snippets, voice edits and agent
// requests have had their say. Only plain dictation is finished for its target.
struct PlainDictation
{
    bool operator==(const PlainDictation&) const = default;
};

// A saved snippet's expansion in place of the spoken words.
struct SnippetText
{
    bool operator==(const SnippetText&) const = default;
};

// The selection rewritten as the user asked; `pasted` when it can only be pasted over it.
struct VoiceEdit
{
    bool pasted = false;
    bool operator==(const VoiceEdit&) const = default;
};

// Text the agent wrote for the user: a message answering `repliedTo`, or a terminal command.
struct AgentReply
{
    QString spoken;
    std::optional<QString> repliedTo;
    bool operator==(const AgentReply&) const = default;
};

// The agent answered the request itself; nothing is typed.
struct AgentAnswer
{
    bool operator==(const AgentAnswer&) const = default;
};

using TranscriptRoute
    = std::variant<PlainDictation, SnippetText, VoiceEdit, AgentReply, AgentAnswer>;

} // namespace lumavert
