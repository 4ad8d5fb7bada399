#pragma once

#include "core/input/AudioCapturing.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// The microphone side of a dictation. Called on the main thread.
class DictationCapture
{
public:
    virtual ~DictationCapture() = default;

    // A fresh engine for each dictation; none when there is no microphone to open.
    virtual std::shared_ptr<AudioCapturing> makeEngine() = 0;
    // A coaching text to show once recording runs; asked once per engine start.
    virtual std::optional<QString> beforeCapture() { return std::nullopt; }
    // Told that the input device delivers digital silence; may answer a hint for the user.
    virtual std::optional<QString> silentMic(quint32 device)
    {
        Q_UNUSED(device);
        return std::nullopt;
    }
};

} // namespace lumavert
