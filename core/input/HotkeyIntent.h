#pragma once

namespace lumavert {

// What the talk key asks of the dictation core. `markAgent` is reported when the agent chord
// completes.
enum class HotkeyIntent {
    begin,
    lockIn,
    finalize,
    cancel,
    shortTapHint,
    abortAccidental,
    markAgent
};

} // namespace lumavert
