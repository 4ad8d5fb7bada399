#pragma once

#include "core/cloud/PCMRing.h"
#include "core/history/SendScope.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>

namespace lumavert {

// How a live streaming session ended: with its final text, or unusable for a reason whose text
// the live statistics classify.
struct LiveOutcome
{
    enum class Kind { completed, unusable };
    Kind kind = Kind::unusable;
    // The final text, or the reason.
    QString text;

    static LiveOutcome completed(QString text) { return { Kind::completed, std::move(text) }; }
    static LiveOutcome unusable(QString reason) { return { Kind::unusable, std::move(reason) }; }
    bool operator==(const LiveOutcome&) const = default;
};

// One streaming session with the live speech model, as the live transcriber drives it.
class LiveStreamingSession
{
public:
    virtual ~LiveStreamingSession() = default;

    // Sends the set-up and waits for it to complete within `setupTimeoutSeconds`.
    virtual QCoro::Task<tl::expected<void, QString>> open(
        QStringList vocabulary, double setupTimeoutSeconds, SendScope scope)
        = 0;
    // The queue between the capture and the send loop.
    virtual PCMRing& ring() = 0;
    // Wakes the send loop; any thread.
    virtual void pcmAvailable() = 0;
    // Ends the audio and waits up to `seconds` for the final text.
    virtual QCoro::Task<LiveOutcome> finish(double seconds) = 0;
    // Stops the loops, ends the partial stream and closes the transport.
    virtual void close() = 0;
    // Partial transcripts on the main thread.
    virtual void setPartialHandler(std::function<void(const QString&)> handler) = 0;
};

} // namespace lumavert
