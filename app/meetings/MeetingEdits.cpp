#include "app/meetings/MeetingController.h"

namespace lumavert {

// Catch-up, rewriting and the edits of one meeting.

void MeetingController::requestCatchUp() { }

void MeetingController::rewriteNotes(const QUuid&, const std::optional<QString>&) { }

void MeetingController::renameSpeaker(const QUuid&, const QString&, const QString&) { }

void MeetingController::editTranscriptLine(const QUuid&, int, const QString&) { }

void MeetingController::renameMeeting(const QUuid&, const QString&) { }

void MeetingController::deleteMeeting(const QUuid&) { }

} // namespace lumavert
