#pragma once

#include <QString>
#include <QUuid>

namespace lumavert {

class MeetingStore;

// The one-time note that the call's own captions saved transcription: the first meeting whose
// pieces came from captions is remembered with its minutes, for the meetings window to tell.
namespace CaptionsSavingNote {

inline constexpr const char* savingKey = "meetingCaptionsSaving";
inline constexpr const char* meetingKey = "meetingCaptionsSavingMeeting";

// Once per installation; nothing when no piece came from captions. The values are written
// before the meeting's id, so that a stop between the two leaves the note to a later meeting.
void recordSaving(const QUuid& meeting, const MeetingStore& store, double duration);

} // namespace CaptionsSavingNote
} // namespace lumavert
