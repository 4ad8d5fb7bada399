#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// The last dictation as the controller hands it on: asked for by the tray and the
// paste-last shortcut. Main thread.
class LastDictation
{
public:
    virtual ~LastDictation() = default;

    // The last dictation, or the newest in the history; empty when there is none.
    virtual std::optional<QString> lastTranscript() const = 0;
    // That text into the front application, or back into the one before this one.
    virtual void pasteLast() = 0;
};

} // namespace lumavert
