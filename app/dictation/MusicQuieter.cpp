#include "app/dictation/MusicQuieter.h"

#include "base/Log.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/PlaybackApps.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace lumavert {
namespace {

// Stored dates count seconds from the first of January 2001.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// About 3,000 years either side of the reference date: far inside 64-bit milliseconds.
constexpr double kLatestSeconds = 1e11;

} // namespace

QByteArray MusicQuieter::Pending::encoded() const
{
    const double seconds = double(referenceDate().msecsTo(at)) / 1000.0;
    const QJsonObject object { { QStringLiteral("deviceUID"), deviceUID },
        { QStringLiteral("state"), state.toJson() }, { QStringLiteral("at"), seconds } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<MusicQuieter::Pending> MusicQuieter::Pending::decode(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue uid = object.value(QStringLiteral("deviceUID"));
    const QJsonValue state = object.value(QStringLiteral("state"));
    const QJsonValue at = object.value(QStringLiteral("at"));
    if (!uid.isString() || !state.isObject() || !at.isDouble())
        return std::nullopt;
    const auto decodedState = QuietAudio::OutputState::fromJson(state.toObject());
    if (!decodedState)
        return std::nullopt;
    // Only the state matters for putting the output back; a time out of range stays unknown
    // rather than overflow the conversion.
    const double seconds = at.toDouble();
    const QDateTime when = std::isfinite(seconds) && std::abs(seconds) < kLatestSeconds
        ? referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)))
        : QDateTime();
    return Pending { uid.toString(), *decodedState, when };
}

MusicQuieter::MusicQuieter(Services services)
    : m_services(std::move(services))
    , m_queue(QStringLiteral("ai.lumavert.quiet"))
{
}

MusicQuieter& MusicQuieter::shared()
{
    // Kept for the life of the process: destroyed at exit, its worker would outlive Qt.
    static auto* quieter = new MusicQuieter(
        Services { AudioOutputs::current(), ProcessAudio::current(), UserDefaults::standard(),
            &Clock::system(), qint32(QCoreApplication::applicationPid()) });
    return *quieter;
}

void MusicQuieter::begin()
{
    const QuietMusic mode = SettingsStore().quietMusic();
    if (mode == QuietMusic::never)
        return;
    m_queue.async([this, mode] { quiet(mode == QuietMusic::withSpeakers); });
}

void MusicQuieter::end()
{
    m_queue.async([this] { restore(); });
}

void MusicQuieter::recoverUnfinished()
{
    m_queue.async([this] { recover(); });
}

void MusicQuieter::waitForDone()
{
    m_queue.waitForDone();
}

void MusicQuieter::quiet(bool speakersOnly)
{
    if (m_muted)
        return;
    AudioOutputs& outputs = *m_services.outputs;
    const auto device = QuietAudio::defaultOutput(outputs);
    if (!device)
        return;
    if (speakersOnly && !QuietAudio::outputIsSpeakers(outputs, *device))
        return;
    const auto processes = QuietAudio::processes(*m_services.processes);
    if (PlaybackApps::toQuiet(processes, m_services.ownPID).empty()
        || PlaybackApps::callActive(processes, m_services.ownPID))
        return;
    const auto uid = QuietAudio::uid(outputs, *device);
    if (!uid)
        return;
    // What puts the output back is stored before the output changes: a process killed right
    // after the change still leaves its record for the next start.
    const auto undo = QuietAudio::silencing(outputs, *device);
    if (!undo)
        return;
    Pending pending { *uid, *undo, m_services.clock->now() };
    m_services.defaults->set(pendingKey, pending.encoded());
    const auto state = QuietAudio::silenceOutput(outputs, *device);
    if (!state) {
        m_services.defaults->remove(pendingKey);
        return;
    }
    if (!(*state == pending.state)) {
        pending.state = *state;
        m_services.defaults->set(pendingKey, pending.encoded());
    }
    m_muted = pending;
    qCInfo(Log::audio(), "quiet music: muted the output");
}

void MusicQuieter::restore()
{
    if (!m_muted)
        return;
    const Pending pending = *std::exchange(m_muted, std::nullopt);
    // The record goes only once the output is back, so a kill in between is put right later.
    putBack(pending);
    m_services.defaults->remove(pendingKey);
}

void MusicQuieter::putBack(const Pending& pending)
{
    AudioOutputs& outputs = *m_services.outputs;
    if (const auto device = QuietAudio::device(outputs, pending.deviceUID))
        QuietAudio::restoreOutput(outputs, *device, pending.state);
}

void MusicQuieter::recover()
{
    const auto data = m_services.defaults->data(pendingKey);
    if (!data)
        return;
    // An unreadable record stays where it is.
    const auto pending = Pending::decode(*data);
    if (!pending)
        return;
    // However old the record, the output is still as the killed process left it. Without an
    // answer from the sound server the record waits for the next start.
    AudioOutputs& outputs = *m_services.outputs;
    if (!outputs.devices())
        return;
    if (const auto device = QuietAudio::device(outputs, pending->deviceUID)) {
        QuietAudio::restoreOutput(outputs, *device, pending->state);
        qCInfo(Log::audio(), "quiet music: restored the output after an unfinished session");
    }
    m_services.defaults->remove(pendingKey);
}

} // namespace lumavert
