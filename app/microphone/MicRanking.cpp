#include "app/microphone/MicRanking.h"

#include "core/input/MicChoice.h"

#include <algorithm>

namespace lumavert::MicRanking {

bool isPhysical(const MicDevice& device)
{
    return device.transport != MicTransport::virtualDevice
        && device.transport != MicTransport::autoAggregate;
}

std::vector<MicDevice> usableDevices(const std::vector<MicDevice>& devices)
{
    std::vector<MicDevice> usable;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(usable), isPhysical);
    return usable;
}

std::vector<MicDevice> otherDevices(const std::vector<MicDevice>& devices)
{
    std::vector<MicDevice> others;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(others),
        [](const MicDevice& device) { return !isPhysical(device); });
    return others;
}

namespace {

Row connectedRow(const MicDevice& device, std::optional<quint32> currentID)
{
    return Row { device.uid, device.name, true, currentID && *currentID == device.id,
        device.transport };
}

} // namespace

std::vector<Row> rows(const std::vector<MicDevice>& devices, std::optional<quint32> currentID,
    const QStringList& ranking, const QMap<QString, QString>& names)
{
    std::vector<Row> result;
    for (const QString& uid : ranking) {
        const auto device = std::find_if(devices.begin(), devices.end(),
            [&](const MicDevice& candidate) { return candidate.uid == uid; });
        if (device != devices.end()) {
            result.push_back(connectedRow(*device, currentID));
        } else {
            result.push_back(Row { uid, names.value(uid, QStringLiteral("Microphone")), false,
                false, MicTransport::other });
        }
    }
    std::vector<MicDevice> unranked;
    for (const MicDevice& device : devices) {
        if (isPhysical(device) && !ranking.contains(device.uid))
            unranked.push_back(device);
    }
    std::stable_sort(unranked.begin(), unranked.end(), [](const MicDevice& a, const MicDevice& b) {
        return MicChoice::transportPreference(a.transport)
            < MicChoice::transportPreference(b.transport);
    });
    for (const MicDevice& device : unranked)
        result.push_back(connectedRow(device, currentID));
    return result;
}

QStringList uids(const std::vector<Row>& rows)
{
    QStringList list;
    for (const Row& row : rows)
        list.append(row.uid);
    return list;
}

std::optional<QStringList> movedOnto(
    const QStringList& order, const QString& moved, const QString& target)
{
    if (moved == target)
        return std::nullopt;
    const auto from = order.indexOf(moved);
    const auto to = order.indexOf(target);
    if (from < 0 || to < 0)
        return std::nullopt;
    QStringList result = order;
    result.removeAt(from);
    result.insert(to, moved);
    return result;
}

std::optional<QStringList> movedBy(const QStringList& order, const QString& uid, int offset)
{
    const auto from = order.indexOf(uid);
    if (from < 0 || order.isEmpty())
        return std::nullopt;
    const auto to = std::clamp<qsizetype>(from + offset, 0, order.size() - 1);
    if (to == from)
        return std::nullopt;
    QStringList result = order;
    result.removeAt(from);
    result.insert(to, uid);
    return result;
}

QMap<QString, QString> namesForSave(QMap<QString, QString> names, const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        names.insert(row.uid, row.name);
    return names;
}

QString title(const std::optional<QString>& currentName)
{
    return currentName ? QStringLiteral("Using ") + *currentName
                       : QStringLiteral("No microphone found");
}

QString explanation(
    const MicMode& mode, const std::vector<MicDevice>& devices, const QStringList& ranking)
{
    if (const MicMode::Fixed* fixed = mode.fixedDevice()) {
        const bool present = std::any_of(devices.begin(), devices.end(),
            [&](const MicDevice& device) { return device.uid == fixed->uid; });
        if (present)
            return QStringLiteral("Lumavert always uses ") + fixed->name
                + QStringLiteral(" while it's connected.");
        return fixed->name
            + QStringLiteral(
                " isn't connected, so Lumavert is using your computer's input for now.");
    }
    if (!ranking.isEmpty())
        return QStringLiteral("Uses the top connected mic in this list.");
    return QStringLiteral("Uses your computer's mic. Skips silent ones.");
}

QString accessibleLabel(int position, int count, const Row& row)
{
    QString label = QStringLiteral("%1 of %2: ").arg(position).arg(count) + row.name;
    if (row.inUse)
        label += QStringLiteral(", in use");
    if (!row.connected)
        label += QStringLiteral(", not connected");
    return label;
}

QString transportIcon(MicTransport transport)
{
    switch (transport) {
    case MicTransport::builtIn:
        return QStringLiteral("laptopcomputer");
    case MicTransport::bluetooth:
        return QStringLiteral("airpodspro");
    case MicTransport::continuity:
        return QStringLiteral("iphone");
    case MicTransport::virtualDevice:
    case MicTransport::autoAggregate:
        return QStringLiteral("waveform");
    case MicTransport::usb:
    case MicTransport::other:
        break;
    }
    return QStringLiteral("mic");
}

} // namespace lumavert::MicRanking
