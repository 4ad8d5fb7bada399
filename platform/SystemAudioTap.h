#pragma once

#include "platform/AudioInput.h"

#include <QObject>
#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>

namespace lumavert {

// Captures what every other program plays (the far side of a call) without changing what the
// user hears. Conversion to the recording's rate and the writing happen in the caller.
class SystemAudioTap
{
public:
    enum class Error {
        tap,
        aggregate,
        ioProc,
        start,
        format,
        noOutputDevice,
    };
    struct Failure
    {
        Error error = Error::tap;
        // The sound server's status, 0 when it gave none.
        int status = 0;
        bool operator==(const Failure&) const = default;
        // The case name with the status, as a log line prints it.
        QString description() const;
    };

    // Runs on the tap's own thread, one buffer after another; the buffer is valid only during the
    // call. Its host time is on the monotonic clock and marks the buffer's first frame.
    using Handler = std::function<void(const AudioBufferView&)>;

    virtual ~SystemAudioTap() = default;

    // Builds and starts the capture; on a failure nothing it made is left behind.
    virtual tl::expected<void, Failure> start(Handler handler) = 0;
    // Stops and releases what start() made; safe on an idle tap and more than once. After it
    // returns the handler does not run again.
    virtual void stop() = 0;
};

// Makes taps and tells when the default output device changes. Lives on the main thread.
class SystemAudio : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemAudio() override = default;

    virtual std::unique_ptr<SystemAudioTap> makeTap() = 0;

    static std::shared_ptr<SystemAudio> current();
    static void install(std::shared_ptr<SystemAudio> audio);

signals:
    // On this object's thread. A backend may follow the server only once it is connected, and
    // without a server to follow it never comes.
    void defaultOutputChanged();
};

} // namespace lumavert
