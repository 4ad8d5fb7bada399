#include "app/meetings/MeetingController.h"

namespace lumavert {

// Processing after a stop or at relaunch. Until it is written, a stopped meeting waits in
// "processing", which the next launch resumes.

void MeetingController::processMeeting(const QUuid&) { }

QCoro::Task<bool> MeetingController::convertLegacyRecording(Meeting&)
{
    co_return false;
}

QCoro::Task<void> MeetingController::notesTask(Meeting)
{
    co_return;
}

} // namespace lumavert
