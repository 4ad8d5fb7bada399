#pragma once

#include "core/input/AudioCaptureHandler.h"
#include "core/input/AudioCaptureResult.h"
#include "core/input/CAFWriter.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <variant>

namespace lumavert {

// Why a capture could not start.
struct CaptureError
{
    enum class Kind {
        // The engine or its tap failed to start; the detail says why.
        engineStart,
        // The input reports no sample rate or no channels.
        noInputDevice,
        // No converter from the input format to the captured-audio format.
        converterUnavailable,
    };

    Kind kind = Kind::engineStart;
    QString detail;

    static CaptureError engineStart(QString detail)
    {
        return { Kind::engineStart, std::move(detail) };
    }
    static CaptureError noInputDevice() { return { Kind::noInputDevice, {} }; }
    static CaptureError converterUnavailable() { return { Kind::converterUnavailable, {} }; }

    QString description() const;
    bool operator==(const CaptureError&) const = default;
};

// A start fails with the engine's error or the file writer's.
using CaptureStartError = std::variant<CaptureError, CAFWriter::Error>;
QString describe(const CaptureStartError& error);

// The capture engine as the dictation core drives it. The callbacks may be called on the
// engine's own threads; a receiver that needs another thread hops there itself.
class AudioCapturing
{
public:
    // Chunks of 16 kHz mono 16-bit PCM exactly as written to the file.
    using PcmSink = std::function<void(const QByteArray& chunk)>;

    virtual ~AudioCapturing() = default;

    // Each may be replaced while a capture runs (the trailing capture replaces onLevel).
    AudioCaptureHandler<void(float level)> onLevel;
    AudioCaptureHandler<void(const QString& text)> onDeviceChange;
    AudioCaptureHandler<void()> onWriteFailure;
    AudioCaptureHandler<void(const QString& text)> onEngineDied;
    AudioCaptureHandler<void(quint64 hostNanoseconds)> onFirstAudio;
    AudioCaptureHandler<void(quint32 device)> onSilentInput;

    virtual tl::expected<void, CaptureStartError> start(const QString& path, PcmSink pcmSink = {})
        = 0;
    // The engine must outlive the returned task unless it is owned by a shared pointer.
    virtual QCoro::Task<AudioCaptureResult> stop() = 0;
};

} // namespace lumavert
