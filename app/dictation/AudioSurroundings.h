#pragma once

#include "core/dictation/DictationCapture.h"
#include "core/dictation/DictationState.h"

#include <QObject>

#include <memory>

namespace lumavert {

class DictationController;
class MicSwitcher;
class MusicQuieter;

// The sound around each dictation: the microphone switcher learns when one records and makes
// a change held back while the user spoke once the recording ends; the music quieter lowers
// what plays while audio flows into a recording and brings it back after.
// Main thread; ends with its controller, leaving the user's sound as it found it.
class AudioSurroundings final : public QObject
{
    Q_OBJECT

public:
    AudioSurroundings(DictationController& dictation, MicSwitcher& switcher, MusicQuieter& quieter);
    ~AudioSurroundings() override;

    // Each capture first puts the default input on the microphone the user prefers, and a
    // microphone found silent is switched away from.
    static std::shared_ptr<DictationCapture> switching(
        std::shared_ptr<DictationCapture> capture, MicSwitcher& switcher);

private:
    void start();
    void stateChanged();

    DictationController& m_dictation;
    MicSwitcher& m_switcher;
    MusicQuieter& m_quieter;
    DictationState m_previousState;
};

} // namespace lumavert
