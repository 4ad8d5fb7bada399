#pragma once

#include <qcoro/qcorotask.h>

namespace lumavert {

// What the dictation controller asks the rest of the application while it runs; the
// composition root answers. Main thread.
class DictationNeighbours
{
public:
    // What an undo of the last form fill did.
    struct FormUndo
    {
        int cleared = 0;
        int filled = 0;
        // The filled application was not in front, so nothing was done.
        bool notFront = false;
    };

    virtual ~DictationNeighbours() = default;

    // A window other than the controller's own shows onboarding's talk-key step: a press there
    // is practice, not a dictation.
    virtual bool onboardingAtTalkKey() = 0;
    // Offers a talk-key press to the writing tools; true when they took it.
    virtual bool writingToolsTakeTalkKey() = 0;
    // Whether the meeting notes record.
    virtual bool meetingRecording() = 0;
    // Whether a call is under way, as the meeting detector sees it.
    virtual bool callInProgress() = 0;
    // Takes back the last form fill; `notFront` when there is nothing to take back.
    virtual QCoro::Task<FormUndo> undoFormFill() = 0;
};

} // namespace lumavert
