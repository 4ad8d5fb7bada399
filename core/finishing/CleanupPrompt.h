#pragma once

#include "base/PromptV1.h"
#include "base/WritingStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace lumavert::PromptV1 {

// (what the speech model tends to write, what the user means)
using SpellingPair = std::pair<QString, QString>;

// The tone line of a prompt for a category written in a style; empty for neutral and formal.
QString toneBlock(ToneCategory category, WritingStyle style);

// A single-turn clean-up prompt in the RAW/CLEAN format around a raw transcript; it always ends
// with "CLEAN:".
QString cleanupPrompt(const QString& raw, ToneCategory tone, std::optional<WritingStyle> style,
    const QStringList& vocabulary, const QList<SpellingPair>& spellings);

} // namespace lumavert::PromptV1
