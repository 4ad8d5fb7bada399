#pragma once

#include "core/dictation/DictationStage.h"

#include <QString>

namespace lumavert {

// What the capture engine of a dictation reports while it records: meter levels, device
// changes, a silent microphone, write failures, its death, and its first audio.
class CaptureFaults : public DictationStage
{
public:
    using DictationStage::DictationStage;

    void level(float level);
    void deviceChange(const QString& text);
    void silentInput(quint32 deviceID);
    // Both stopping faults stop only the dictation whose engine reported them.
    void writeFailures();
    void engineDied(const QString& reason);
    void firstAudio(quint64 time);

private:
    bool recording() const;
};

} // namespace lumavert
