#include "core/input/MicChoice.h"

#include <algorithm>

namespace lumavert::MicChoice {
namespace {

bool allowed(const MicDevice& device, bool lidClosed, const QSet<QString>& silent)
{
    if (silent.contains(device.uid))
        return false;
    // A closed laptop's microphone hears nothing useful.
    return !(lidClosed && device.transport == MicTransport::builtIn);
}

bool isVirtual(const MicDevice& device)
{
    return device.transport == MicTransport::virtualDevice
        || device.transport == MicTransport::autoAggregate;
}

const MicDevice* byUid(const std::vector<MicDevice>& devices, const QString& uid)
{
    auto it = std::find_if(
        devices.begin(), devices.end(), [&](const MicDevice& device) { return device.uid == uid; });
    return it == devices.end() ? nullptr : &*it;
}

// The earliest device with the best transport preference.
std::optional<MicDevice> bestByTransport(const std::vector<const MicDevice*>& candidates)
{
    const MicDevice* best = nullptr;
    for (const MicDevice* device : candidates) {
        if (!best || transportPreference(device->transport) < transportPreference(best->transport))
            best = device;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<MicDevice> unlessCurrent(const MicDevice& target, std::optional<quint32> current)
{
    if (current && *current == target.id)
        return std::nullopt;
    return target;
}

} // namespace

int transportPreference(MicTransport transport)
{
    switch (transport) {
    case MicTransport::usb:
        return 0;
    case MicTransport::builtIn:
        return 1;
    case MicTransport::bluetooth:
        return 2;
    case MicTransport::continuity:
        return 3;
    case MicTransport::other:
        return 4;
    case MicTransport::virtualDevice:
    case MicTransport::autoAggregate:
        return 5;
    }
    return 5;
}

std::optional<MicDevice> preferred(const std::vector<MicDevice>& devices,
    std::optional<quint32> current, const MicMode& mode, const QStringList& ranking, bool lidClosed,
    const QSet<QString>& silent)
{
    if (const MicMode::Fixed* fixed = mode.fixedDevice()) {
        const MicDevice* device = byUid(devices, fixed->uid);
        if (device && allowed(*device, lidClosed, silent))
            return unlessCurrent(*device, current);
    }

    for (const QString& uid : ranking) {
        const MicDevice* device = byUid(devices, uid);
        if (device && allowed(*device, lidClosed, silent))
            return unlessCurrent(*device, current);
    }

    if (current) {
        auto it = std::find_if(devices.begin(), devices.end(),
            [&](const MicDevice& device) { return device.id == *current; });
        if (it != devices.end()) {
            if (allowed(*it, lidClosed, silent))
                return std::nullopt;
            auto other = rescue(it->uid, devices, ranking, silent, lidClosed, false);
            if (other && other->id != *current)
                return other;
            return std::nullopt;
        }
    }

    std::vector<const MicDevice*> candidates;
    for (const MicDevice& device : devices) {
        if (!isVirtual(device) && allowed(device, lidClosed, silent))
            candidates.push_back(&device);
    }
    auto target = bestByTransport(candidates);
    if (!target)
        return std::nullopt;
    return unlessCurrent(*target, current);
}

std::optional<MicDevice> rescue(const QString& from, const std::vector<MicDevice>& devices,
    const QStringList& ranking, const QSet<QString>& silent, bool lidClosed, bool allowVirtual)
{
    std::vector<const MicDevice*> candidates;
    for (const MicDevice& device : devices) {
        if (device.uid == from || (!allowVirtual && isVirtual(device)))
            continue;
        if (allowed(device, lidClosed, silent))
            candidates.push_back(&device);
    }
    for (const QString& uid : ranking) {
        for (const MicDevice* device : candidates) {
            if (device->uid == uid)
                return *device;
        }
    }
    return bestByTransport(candidates);
}

} // namespace lumavert::MicChoice
