#pragma once

#include "core/dictation/DictationLanding.h"

namespace lumavert {

// What the dictation controller asks, as each dictation lands, of what keeps the landing's
// traces beside it (the edit to take back, the words to learn). Main thread.
class LandingKeeper
{
public:
    virtual ~LandingKeeper() = default;

    // Before the landing's pill shows: keeps what the landing leaves behind; true when the
    // pill may offer to undo an edit.
    virtual bool keep(const DictationLanding& landing) = 0;
};

} // namespace lumavert
