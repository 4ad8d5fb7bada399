#pragma once

#include "app/transcribe/TranscribePageModel.h"
#include "tests/support/TestSupport.h"

#include <QThreadPool>

namespace lumavert::test {

// Turns the event loop until the page has read every record, the first time or again.
inline bool readToTheEnd(const TranscribePageModel& model)
{
    return spinUntil([&model] { return model.loaded() && !model.reading(); });
}

// Lets the pool finish what it was given without turning this thread's loop: a batch read
// so far waits, undelivered, for the next turn.
inline void poolDone()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace lumavert::test
