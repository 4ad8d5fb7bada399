#pragma once

#include "base/WritingStyle.h"

#include <QStringList>

#include <optional>

namespace lumavert::ConversationStyle {

inline constexpr int window = 8;
inline constexpr int minimumMessages = 3;
inline constexpr int minimumWords = 12;

// How the user writes in a chat, judged from its last messages (the most recent last): all
// lower case, no final periods, or full sentences. Nothing when there is too little to judge.
std::optional<WritingStyle> inferredStyle(const QStringList& messages);

} // namespace lumavert::ConversationStyle
