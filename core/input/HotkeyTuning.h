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
// Where the tap cannot tell the talk key's release from another key's (a shortcut's letter), a
// press begins a dictation only once it outlasts this: a person's Ctrl+C ends sooner.
inline constexpr double unseenKeysHoldBack = 0.8;

} // namespace HotkeyTuning
} // namespace lumavert
