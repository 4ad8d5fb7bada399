#pragma once

#include "core/input/HotkeyIntent.h"

#include <ostream>

namespace lumavert {

// Failure messages name the intents.
inline void PrintTo(HotkeyIntent intent, std::ostream* out)
{
    static const char* const names[] = { "begin", "lockIn", "finalize", "cancel", "shortTapHint",
        "abortAccidental", "markAgent" };
    *out << names[int(intent)];
}

} // namespace lumavert
