#pragma once

#include "base/SendScope.h"
#include "base/TranscriptionResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <optional>

namespace lumavert {

// The live transcription of one dictation, as the coordinator drives it: opened while the user
// speaks, fed with the capture's PCM, finished at key-up, aborted when the dictation moves on.
class LiveTranscribing
{
public:
    using PartialHandler = std::function<void(const QString& partial)>;

    virtual ~LiveTranscribing() = default;

    // Opens the streaming session with a five-second set-up limit; the error's text on failure.
    virtual QCoro::Task<tl::expected<void, QString>> begin(
        QStringList extraVocabulary, SendScope scope)
        = 0;
    // Any thread, never waits. Chunks given before the session is open wait in its buffer.
    virtual void enqueue(const QByteArray& chunk) = 0;
    // The final text within `deadlineSeconds`, or nothing when the session ended unusable or the
    // socket took other than `framesWritten` × 2 bytes.
    virtual QCoro::Task<std::optional<TranscriptionResult>> finish(
        double deadlineSeconds, qint64 framesWritten)
        = 0;
    // Ends the session at once; safe to call more than once.
    virtual QCoro::Task<void> abort() = 0;
    // The growing partial transcript, delivered on the main thread; an empty handler stops it.
    virtual void setPartialHandler(PartialHandler handler) = 0;
};

} // namespace lumavert
