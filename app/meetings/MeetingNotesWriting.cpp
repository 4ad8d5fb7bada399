#include "app/meetings/MeetingController.h"

namespace lumavert {

// Writing a meeting's notes.

QCoro::Task<void> MeetingController::writeNotes(
    QUuid, std::vector<Meeting::Segment>, std::optional<QString>, bool)
{
    co_return;
}

} // namespace lumavert
