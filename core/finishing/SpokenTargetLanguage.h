#pragma once

#include "base/Text.h"

#include <QString>

#include <optional>

namespace lumavert::SpokenTarget {

struct Match
{
    // The language tag to write the rest in.
    QString tag;
    // The dictation after the instruction, tidied.
    QString rest;
    // The instruction as spoken, its ending punctuation or verb included.
    QString phrase;
    bool operator==(const Match&) const = default;
};

// An instruction at the start of a transcript that names the language to write in ("in
// Spanish: …", "please write this in French, …", "auf Deutsch: …", or the Persian forms).
std::optional<Match> parse(const QString& transcript);

const IcuRegex& instructionPattern();

} // namespace lumavert::SpokenTarget
