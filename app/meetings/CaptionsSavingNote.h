#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

class MeetingStore;
class UserDefaults;

// The one-time note that the call's own captions saved transcription: the first meeting whose
// pieces came from captions is remembered with its minutes, for the meetings window to tell.
namespace CaptionsSavingNote {

inline constexpr const char* savingKey = "meetingCaptionsSaving";
inline constexpr const char* meetingKey = "meetingCaptionsSavingMeeting";

// Once per installation; nothing when no piece came from captions. The values are written
// before the meeting's id, so that a stop between the two leaves the note to a later meeting.
void recordSaving(const QUuid& meeting, const MeetingStore& store, double duration);

struct Lines
{
    QString first;
    QString second;
};

// The card's two sentences for the meeting shown, priced at `now`; nothing for any other
// meeting or when the stored values are missing or of the wrong type.
std::optional<Lines> lines(
    const QUuid& meeting, const UserDefaults& defaults, const QDateTime& now);

} // namespace CaptionsSavingNote
} // namespace lumavert
