// Capture faults reported by the engine while recording, and the key-to-audio time.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/foundation/FlowTrace.h"
#include "core/input/AudioInputDevices.h"
#include "core/input/MicDevice.h"

namespace lumavert {

void DictationCoordinator::surfaceDeviceChange(const QString& text)
{
    if (m_state.kind() == DictationState::Kind::recording
        && !(QDateTime::currentDateTimeUtc() < m_ownSwitchHintUntil))
        setCoachingHint(text);
}

void DictationCoordinator::handleSilentInput(quint32 deviceID, const QUuid& sessionID)
{
    if (!isCurrent(sessionID) || m_state.kind() != DictationState::Kind::recording)
        return;
    if (!m_services.capture)
        return;
    if (const auto hint = m_services.capture->silentMic(deviceID)) {
        setCoachingHint(hint);
        m_ownSwitchHintUntil = QDateTime::currentDateTimeUtc().addSecs(5);
    }
}

// Both stopping faults are bound to the session whose engine reported them: an old engine's
// late report must not finalize the next dictation.
void DictationCoordinator::stopAfterWriteFailures(const QUuid& sessionID)
{
    if (!isCurrent(sessionID) || m_state.kind() != DictationState::Kind::recording)
        return;
    qCCritical(Log::audio()) << "sustained CAF write failures — finalizing with what we have (F22)";
    updateRecord([](SessionMeta& meta) { meta.errorCode = QStringLiteral("disk_write"); });
    finalize();
}

void DictationCoordinator::stopAfterEngineDeath(const QString& reason, const QUuid& sessionID)
{
    if (!isCurrent(sessionID) || m_state.kind() != DictationState::Kind::recording)
        return;
    qCCritical(Log::audio()).noquote()
        << QStringLiteral("audio engine died mid-recording (%1) — finalizing with what we have")
               .arg(reason);
    updateRecord([](SessionMeta& meta) { meta.errorCode = QStringLiteral("engine_died"); });
    setCoachingHint(reason + QStringLiteral(" — dictating what was captured"));
    finalize();
}

void DictationCoordinator::noteFirstAudio(quint64 time, const QUuid& sessionID)
{
    if (!isCurrent(sessionID))
        return;
    setAudioFlowing(true);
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
