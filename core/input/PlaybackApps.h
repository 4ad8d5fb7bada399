#pragma once

#include "platform/AudioOutputs.h"
#include "platform/ProcessAudio.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace lumavert {

// Rules that tell real playback from system sounds, calls and audio tools. Pure functions.
namespace PlaybackApps {

// Speech services, accessibility and audio tools whose microphone or playback use never counts;
// the macOS identifiers, then the Linux programs of the same kinds.
extern const std::array<const char*, 22> audioToolPrefixes;
// Producers of system sounds, which never count as playback.
extern const std::array<const char*, 20> systemSoundPrefixes;

bool isBackgroundListener(const QString& bundleID);
// The other programs that play sound without recording and count as playback, in list order.
std::vector<AudioProcessSnapshot> toQuiet(
    const std::vector<AudioProcessSnapshot>& processes, qint32 ownPID);
// Whether another program is in a call or records from a microphone.
bool callActive(const std::vector<AudioProcessSnapshot>& processes, qint32 ownPID);
// Built-in speakers, a display or a network stream: sound the microphone may hear.
bool isSpeakers(AudioTransport transport, std::optional<OutputRoute> route);

} // namespace PlaybackApps
} // namespace lumavert
