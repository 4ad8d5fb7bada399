#pragma once

#include "base/TranscriptionServicing.h"
#include "core/dictation/LiveTranscribing.h"
#include "core/dictation/OfflineFallback.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// Everything that turns a dictation's speech into words: the upload of the recording, the live
// session that streams it while the user talks, recognition on this computer for offline typing,
// and the on-device speech detector. Called on the main thread.
class DictationTranscription : public TranscriptionServicing
{
public:
    // A live session for the dictation, or none when it is not to be streamed.
    virtual std::shared_ptr<LiveTranscribing> makeLiveSession() { return nullptr; }
    // The recording transcribed on this computer; none when that is unavailable.
    virtual QCoro::Task<std::optional<OnDeviceTranscript>> transcribeOnDevice(QString audioPath)
    {
        Q_UNUSED(audioPath);
        co_return std::nullopt;
    }
    // Whether speechLikelihood can judge a recording at all.
    virtual bool detectsSpeech() const { return false; }
    // The probability that a recording holds speech; none when it could not tell.
    virtual QCoro::Task<std::optional<double>> speechLikelihood(QString audioPath)
    {
        Q_UNUSED(audioPath);
        co_return std::nullopt;
    }
};

} // namespace lumavert
