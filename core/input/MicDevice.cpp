#include "core/input/MicDevice.h"

#include "platform/AudioDevices.h"

#include <array>
#include <utility>

namespace lumavert::MicTransports {
namespace {

const std::array<std::pair<MicTransport, const char*>, 7> kRawValues { {
    { MicTransport::builtIn, "builtIn" },
    { MicTransport::usb, "usb" },
    { MicTransport::bluetooth, "bluetooth" },
    { MicTransport::virtualDevice, "virtual" },
    { MicTransport::continuity, "continuity" },
    { MicTransport::other, "other" },
    { MicTransport::autoAggregate, "autoAggregate" },
} };

} // namespace

QString rawValue(MicTransport transport)
{
    for (const auto& [value, raw] : kRawValues) {
        if (value == transport)
            return QString::fromLatin1(raw);
    }
    return QStringLiteral("other");
}

std::optional<MicTransport> fromRawValue(const QString& raw)
{
    for (const auto& [value, text] : kRawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

MicTransport fromAudioTransport(AudioTransport transport)
{
    using enum AudioTransport;
    switch (transport) {
    case builtIn:
        return MicTransport::builtIn;
    case usb:
    case pci:
    case fireWire:
    case thunderbolt:
        return MicTransport::usb;
    case bluetooth:
    case bluetoothLE:
        return MicTransport::bluetooth;
    case aggregate:
    case virtualDevice:
        return MicTransport::virtualDevice;
    case phoneWired:
    case phoneWireless:
        return MicTransport::continuity;
    case systemAggregate:
        return MicTransport::autoAggregate;
    default:
        return MicTransport::other;
    }
}

QJsonValue toJson(MicTransport transport)
{
    return rawValue(transport);
}

std::optional<MicTransport> fromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue(value.toString());
}

} // namespace lumavert::MicTransports
