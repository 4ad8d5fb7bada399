#pragma once

#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingSpeakerWatcher.h"

#include <chrono>
#include <memory>

namespace lumavert {

class Clock;

// The controller's services on this computer: the two-track capture, the microphone (no
// permission prompt exists here, so it is granted), the call-window watcher and the model
// clients on the Gemini settings.
namespace MeetingControllerServices {

std::shared_ptr<MeetingController::Captures> captures();
std::shared_ptr<MeetingController::MicrophoneAccess> grantedMicrophone();
std::shared_ptr<MeetingController::CallWatches> callWatches(
    MeetingSpeakerWatcher::Services services);
std::shared_ptr<MeetingController::NotesClients> geminiClients(Clock& clock);
// The live translation's sockets at the configured endpoint; plain ws only to this computer.
std::shared_ptr<LiveTranslator::Connections> translationConnections();
// Call applications' trees switched on through the desktop's accessibility switch.
std::shared_ptr<MeetingSpeakerWatcher::Exposer> accessibilityExposer();

// How long a stop waits for the call-window watcher before it goes on without it: a call
// application that does not answer must not hold up the stop or the quit.
inline constexpr std::chrono::milliseconds watcherStopWait { 1000 };

} // namespace MeetingControllerServices
} // namespace lumavert
