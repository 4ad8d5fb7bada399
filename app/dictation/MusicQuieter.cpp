#include "app/dictation/MusicQuieter.h"

#include "core/base/Log.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/PlaybackApps.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumavert {
namespace {

// Stored dates count seconds from the first of January 2001.
const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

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
    return Pending { uid.toString(), *decodedState,
        referenceDate().addMSecs(qint64(at.toDouble() * 1000.0)) };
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
    const auto state = QuietAudio::silenceOutput(outputs, *device);
    if (!state)
        return;
    m_muted = Pending { *uid, *state, m_services.clock->now() };
    m_services.defaults->set(pendingKey, m_muted->encoded());
    qCInfo(Log::audio(), "quiet music: muted the output");
}

void MusicQuieter::restore()
{
    if (!m_muted)
        return;
    const Pending pending = *std::exchange(m_muted, std::nullopt);
    m_services.defaults->remove(pendingKey);
    putBack(pending);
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
    m_services.defaults->remove(pendingKey);
    const qint64 age = pending->at.secsTo(m_services.clock->now());
    if (age >= recoveryWindowSeconds)
        return;
    AudioOutputs& outputs = *m_services.outputs;
    const auto device = QuietAudio::device(outputs, pending->deviceUID);
    if (!device)
        return;
    QuietAudio::restoreOutput(outputs, *device, pending->state);
    qCInfo(Log::audio(), "quiet music: restored the output after an unfinished session");
}

} // namespace lumavert
