#pragma once

#include "base/TranscriptionResult.h"

#include <QString>

#include <optional>

namespace lumavert::VerbatimRetry {

// What became of a transcript that did not fit its recording once it was transcribed again word
// for word. Stored in the session record as its word.
enum class Verdict { implausible, falseAlarm, verbatimRetry };

// "implausible", "falseAlarm", "verbatimRetry".
QString word(Verdict verdict);

struct Settlement
{
    Verdict verdict;
    // The transcript to keep; none when both were implausible.
    std::optional<TranscriptionResult> result;
    bool operator==(const Settlement&) const = default;
};

// `first`: the transcript that looked implausible; `retry`: the word-for-word one. The retry is
// implausible when it is the same, loops, or is too long for the speech; otherwise the first
// stands when the validation gate accepts it as a rendering of the retry's words.
Settlement settle(
    const TranscriptionResult& first, const TranscriptionResult& retry, double speechSeconds);

} // namespace lumavert::VerbatimRetry
