#pragma once

#include "platform/AudioDevices.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace lumavert {

// How a microphone is attached.
enum class MicTransport {
    builtIn,
    usb,
    bluetooth,
    virtualDevice,
    continuity,
    other,
    autoAggregate
};

namespace MicTransports {

// The raw value, equal to the case name ("virtual" for the virtual case).
QString rawValue(MicTransport transport);
std::optional<MicTransport> fromRawValue(const QString& raw);
// From how the sound server says the device is attached.
MicTransport fromAudioTransport(AudioTransport transport);

QJsonValue toJson(MicTransport transport);
std::optional<MicTransport> fromJson(const QJsonValue& value);

} // namespace MicTransports

// One input device as the sound server lists it.
struct MicDevice
{
    // Valid while the device is attached.
    quint32 id = 0;
    // Persistent unique identifier.
    QString uid;
    QString name;
    MicTransport transport = MicTransport::other;

    bool operator==(const MicDevice&) const = default;
};

} // namespace lumavert
