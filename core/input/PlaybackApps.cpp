#include "core/input/PlaybackApps.h"

#include "core/input/CallApps.h"
#include "platform/AudioDevices.h"

#include <algorithm>

namespace lumavert::PlaybackApps {
namespace {

template<size_t N>
bool startsWithAny(const QString& bundleID, const std::array<const char*, N>& prefixes)
{
    for (const char* prefix : prefixes) {
        if (bundleID.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool isNativeCall(const std::optional<CallApps::Match>& match)
{
    return match && match->kind == CallApps::Match::Kind::native;
}

} // namespace

const std::array<const char*, 22> audioToolPrefixes { "com.apple.CoreSpeech",
    "com.apple.SpeechRecognitionCore", "ai.krisp", "com.apple.corespeechd",
    "com.apple.accessibility", "com.rogueamoeba", "com.apple.siri", "com.apple.audio.", "com.iriun",
    "com.apple.assistant", "com.apple.speech.", "com.reincubate",
    // Linux: speech services, the screen reader, mixers and effect processors.
    "speech-dispatcher", "sd_", "orca", "org.gnome.Orca", "pavucontrol", "org.PulseAudio.",
    "easyeffects", "com.github.wwmm.easyeffects", "pulseeffects", "noisetorch" };

const std::array<const char*, 20> systemSoundPrefixes { "com.apple.audio.",
    "com.apple.SpeechRecognitionCore", "com.apple.assistant", "com.apple.coreaudiod",
    "com.apple.VoiceOver", "com.apple.systemsound", "com.apple.CoreSpeech", "com.apple.speech.",
    "com.apple.NotificationCenter", "com.apple.accessibility", "com.apple.siri",
    "com.apple.UserNotificationCenter",
    // Linux: event sounds, the desktop shells, speech and the screen reader.
    "canberra-gtk-play", "gnome-shell", "org.gnome.Shell", "plasmashell", "speech-dispatcher",
    "sd_", "orca", "org.gnome.Orca" };

bool isBackgroundListener(const QString& bundleID)
{
    return startsWithAny(bundleID, audioToolPrefixes);
}

std::vector<AudioProcessSnapshot> toQuiet(
    const std::vector<AudioProcessSnapshot>& processes, qint32 ownPID)
{
    std::vector<AudioProcessSnapshot> result;
    for (const auto& process : processes) {
        if (!process.output || process.input)
            continue;
        if (process.pid == ownPID || process.pid <= 0)
            continue;
        if (startsWithAny(process.bundleID, systemSoundPrefixes))
            continue;
        const auto match = CallApps::match(process.bundleID);
        if (isNativeCall(match))
            continue;
        if (match) {
            // A browser that also records is holding a call in one of its tabs.
            const bool sameBrowserRecords
                = std::any_of(processes.begin(), processes.end(), [&](const auto& other) {
                      if (other.pid == ownPID || !other.input)
                          return false;
                      const auto otherMatch = CallApps::match(other.bundleID);
                      return otherMatch && otherMatch->kind == CallApps::Match::Kind::browser
                          && otherMatch->bundleID == match->bundleID;
                  });
            if (sameBrowserRecords)
                continue;
        }
        result.push_back(process);
    }
    return result;
}

bool callActive(const std::vector<AudioProcessSnapshot>& processes, qint32 ownPID)
{
    for (const auto& process : processes) {
        if (process.pid == ownPID || isBackgroundListener(process.bundleID))
            continue;
        if (process.input)
            return true;
        if (process.output && isNativeCall(CallApps::match(process.bundleID)))
            return true;
    }
    return false;
}

bool isSpeakers(AudioTransport transport, std::optional<OutputRoute> route)
{
    if (transport == AudioTransport::network || transport == AudioTransport::displayPort
        || transport == AudioTransport::hdmi)
        return true;
    if (transport == AudioTransport::builtIn)
        return route != OutputRoute::headphones;
    return false;
}

} // namespace lumavert::PlaybackApps
