#pragma once

#include "core/input/MicDevice.h"
#include "platform/AudioDevices.h"
#include "platform/PowerState.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The system's view of the machine's audio inputs. Holds no state: every operation asks the
// installed AudioDevices and PowerState backends afresh.
namespace AudioInputDevices {

struct Device
{
    quint32 id = 0;
    QString name;
    bool operator==(const Device&) const = default;
};

inline const QString lumavertDefaultInputChanged
    = QStringLiteral("ai.lumavert.mac.default-input-changed");
inline const QString lumavertInputDevicesChanged
    = QStringLiteral("ai.lumavert.mac.input-devices-changed");
// Devices whose unique identifier starts with this belong to this application.
inline const QString ownDevicePrefix = QStringLiteral("ai.lumavert.");

std::vector<Device> list();
std::vector<MicDevice> devices();
std::optional<quint32> currentDefaultID();
std::optional<QString> currentDefaultName();
bool setDefault(quint32 id);
std::optional<QString> name(quint32 id);
std::optional<QString> uid(quint32 id);
MicTransport transport(quint32 id);
bool lidClosed();
// Each call adds one more listener; install each watcher once per process.
void startMonitoringDefaultChanges();
void startMonitoringDeviceList();

// The same operations over explicit backends.
std::vector<Device> list(AudioDevices& backend);
std::vector<MicDevice> devices(AudioDevices& backend);
std::optional<quint32> currentDefaultID(AudioDevices& backend);
std::optional<QString> currentDefaultName(AudioDevices& backend);
bool setDefault(AudioDevices& backend, quint32 id);
MicTransport transport(AudioDevices& backend, quint32 id);
bool lidClosed(PowerState& power);
void startMonitoringDefaultChanges(AudioDevices& backend);
void startMonitoringDeviceList(AudioDevices& backend);

} // namespace AudioInputDevices
} // namespace lumavert
