#pragma once

namespace lumavert::QueueLabels {

// Each engine instance creates its own serial queue with its label; none is shared.
// The audio writer and the meeting queues serve what the user is waiting for.
inline constexpr const char* audioWrite = "ai.lumavert.mac.audio.write";
inline constexpr const char* hotkeyTimer = "ai.lumavert.mac.hotkey.timer";
inline constexpr const char* meetingDrain = "ai.lumavert.meeting.drain";
inline constexpr const char* meetingControl = "ai.lumavert.meeting.control";

} // namespace lumavert::QueueLabels
