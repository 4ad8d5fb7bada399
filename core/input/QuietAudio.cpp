#include "core/input/QuietAudio.h"

#include "core/input/PlaybackApps.h"

#include <QJsonValue>

namespace lumavert::QuietAudio {

QJsonObject OutputState::toJson() const
{
    if (const auto* previous = std::get_if<Volume>(&value))
        return QJsonObject { { QStringLiteral("volume"),
            QJsonObject { { QStringLiteral("_0"), double(previous->value) } } } };
    return QJsonObject { { QStringLiteral("unmuted"), QJsonObject() } };
}

tl::expected<OutputState, QString> OutputState::fromJson(const QJsonObject& object)
{
    if (object.size() != 1)
        return tl::unexpected(QStringLiteral("Invalid number of keys found, expected one."));
    const QString key = object.begin().key();
    const QJsonValue payload = object.begin().value();
    if (key == QLatin1String("unmuted") && payload.isObject())
        return unmuted();
    if (key == QLatin1String("volume") && payload.isObject()) {
        const QJsonValue number = payload.toObject().value(QStringLiteral("_0"));
        if (number.isDouble())
            return volume(float(number.toDouble()));
        return tl::unexpected(QStringLiteral("The volume is not a number."));
    }
    return tl::unexpected(QStringLiteral("Unknown state \"%1\".").arg(key));
}

std::vector<AudioProcessSnapshot> processes(ProcessAudio& audio)
{
    return audio.processes();
}

std::optional<quint32> defaultOutput(AudioOutputs& outputs)
{
    const auto id = outputs.defaultOutputDevice();
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

std::optional<QString> uid(AudioOutputs& outputs, quint32 device)
{
    const auto found = outputs.device(device);
    if (!found || !found->uid)
        return std::nullopt;
    return found->uid;
}

std::optional<quint32> device(AudioOutputs& outputs, const QString& uid)
{
    const auto all = outputs.devices();
    if (!all)
        return std::nullopt;
    for (const auto& candidate : *all) {
        if (candidate.uid && *candidate.uid == uid)
            return candidate.id;
    }
    return std::nullopt;
}

bool outputIsSpeakers(AudioOutputs& outputs, quint32 device)
{
    const auto found = outputs.device(device);
    if (!found || !found->transport)
        return false;
    // Sink names rarely say it, so the description is read too.
    for (const auto& text : { found->uid, found->name }) {
        if (text && text->contains(QLatin1String("Headphone"), Qt::CaseInsensitive))
            return false;
    }
    return PlaybackApps::isSpeakers(*found->transport, found->route);
}

std::optional<float> volume(AudioOutputs& outputs, quint32 device)
{
    return outputs.volume(device);
}

std::optional<OutputState> silencing(AudioOutputs& outputs, quint32 device)
{
    if (outputs.hasSettableMute(device)) {
        const auto muted = outputs.mute(device);
        if (!muted || *muted)
            return std::nullopt;
        return OutputState::unmuted();
    }
    const auto previous = volume(outputs, device);
    if (!previous || *previous <= 0.0f)
        return std::nullopt;
    return OutputState::volume(*previous);
}

std::optional<OutputState> silenceOutput(AudioOutputs& outputs, quint32 device)
{
    const auto state = silencing(outputs, device);
    if (!state)
        return std::nullopt;
    const bool done = std::holds_alternative<OutputState::Unmuted>(state->value)
        ? outputs.setMute(device, true)
        : outputs.setVolume(device, 0.0f);
    if (!done)
        return std::nullopt;
    return state;
}

void restoreOutput(AudioOutputs& outputs, quint32 device, const OutputState& state)
{
    if (std::holds_alternative<OutputState::Unmuted>(state.value)) {
        const auto muted = outputs.mute(device);
        if (muted && *muted)
            outputs.setMute(device, false);
        return;
    }
    const auto current = volume(outputs, device);
    // Any other volume means the user has moved it since.
    if (!current || *current != 0.0f)
        return;
    outputs.setVolume(device, std::get<OutputState::Volume>(state.value).value);
}

} // namespace lumavert::QuietAudio
