#include "core/dictation/CaptureFaults.h"

#include "base/Log.h"
#include "core/foundation/FlowTrace.h"
#include "core/input/AudioInputDevices.h"
#include "core/input/MicDevice.h"

namespace lumavert {

bool CaptureFaults::recording() const
{
    return !ended() && host().state().kind() == DictationState::Kind::recording;
}

void CaptureFaults::level(float level)
{
    run().capture.latestLevel = level;
    run().capture.noiseFloor.ingest(level);
    if (!hostGone())
        host().setMicLevel(level);
}

void CaptureFaults::deviceChange(const QString& text)
{
    DictationStageHost& c = host();
    if (c.state().kind() == DictationState::Kind::recording
        && !(QDateTime::currentDateTimeUtc() < c.ownSwitchHintUntil()))
        c.setCoachingHint(text);
}

void CaptureFaults::silentInput(quint32 deviceID)
{
    DictationStageHost& c = host();
    if (!recording() || !c.services().capture)
        return;
    if (const auto hint = c.services().capture->silentMic(deviceID)) {
        c.setCoachingHint(hint);
        c.holdOwnSwitchHint(QDateTime::currentDateTimeUtc().addSecs(5));
    }
}

void CaptureFaults::writeFailures()
{
    if (!recording())
        return;
    qCCritical(Log::audio()) << "sustained CAF write failures — finalizing with what we have";
    host().updateRecord(
        run(), [](SessionMeta& meta) { meta.errorCode = QStringLiteral("disk_write"); });
    host().finalize();
}

void CaptureFaults::engineDied(const QString& reason)
{
    if (!recording())
        return;
    DictationStageHost& c = host();
    qCCritical(Log::audio()).noquote()
        << QStringLiteral("audio engine died mid-recording (%1) — finalizing with what we have")
               .arg(reason);
    c.updateRecord(
        run(), [](SessionMeta& meta) { meta.errorCode = QStringLiteral("engine_died"); });
    c.setCoachingHint(reason + QStringLiteral(" — dictating what was captured"));
    c.finalize();
}

void CaptureFaults::firstAudio(quint64 time)
{
    if (ended())
        return;
    host().setAudioFlowing(true);
    const QUuid sessionID = run().record.id;
    const std::optional<quint64> keyDown = FlowTrace::shared().keyDown();
    QString name = QStringLiteral("firstAudio");
    QString milliseconds = QStringLiteral("?");
    if (keyDown) {
        const quint64 ms = time > *keyDown ? (time - *keyDown) / 1000000 : 0;
        milliseconds = QString::number(ms);
        name = QStringLiteral("firstAudio key→audio %1ms").arg(ms);
    }
    FlowTrace::shared().markSession(name, sessionID, time);
    const auto deviceID = AudioInputDevices::currentDefaultID();
    const QString deviceName
        = AudioInputDevices::currentDefaultName().value_or(QStringLiteral("unknown"));
    const QString transport = deviceID
        ? MicTransports::rawValue(AudioInputDevices::transport(*deviceID))
        : QStringLiteral("unknown");
    qCInfo(Log::audio()).noquote()
        << QStringLiteral("key → audio: %1ms on %2 [%3]").arg(milliseconds, deviceName, transport);
}

} // namespace lumavert
