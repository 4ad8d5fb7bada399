#pragma once

#include <algorithm>

namespace lumavert {

// Deadlines of the dictation road, in seconds.
namespace TimeoutPolicy {

// Finishing (clean-up, formatting, translation) of a transcript of that many characters.
constexpr double translation(double characters)
{
    return std::min(characters / 150.0 + 4.0, 20.0);
}

// Waiting for a live session's final transcript after the talk key is released.
inline constexpr double liveFinal = 6;

// One upload for transcription of that much audio.
constexpr double overallDeadline(double audioDuration)
{
    return audioDuration * 0.25 + 30.0;
}

// Opening a connection, such as a live transcription session.
inline constexpr double connect = 5;
// Waiting for the first byte of an answer.
inline constexpr double timeToFirstByte = 10;
// The longest pause between two pieces of a streamed answer.
inline constexpr double interChunkStall = 10;
// How long a step may run before the interface shows it as slow.
inline constexpr double slowStateUI = 3;

} // namespace TimeoutPolicy
} // namespace lumavert
