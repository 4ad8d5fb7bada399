#pragma once

namespace lumavert {

// Timing of the talk key, in seconds.
namespace HotkeyTuning {

// A press released sooner is a tap; a release at or after it is a hold.
inline constexpr double holdThreshold = 0.3;
// How long a quick release waits for the second press.
inline constexpr double doubleTapWindow = 0.5;
// A first press released sooner than this waits for a second press.
inline constexpr double doubleTapMaxPress = 0.5;
// Another key pressed sooner than this after the session start makes the press accidental.
inline constexpr double interruptionWindow = 1.0;

} // namespace HotkeyTuning
} // namespace lumavert
