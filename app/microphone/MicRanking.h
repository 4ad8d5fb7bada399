#pragma once

#include "base/MicMode.h"
#include "core/input/MicDevice.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert::MicRanking {

// One line of the preference list.
struct Row
{
    QString uid;
    QString name;
    bool connected = false;
    bool inUse = false;
    MicTransport transport = MicTransport::other;
    bool operator==(const Row&) const = default;
};

// Virtual and auto-aggregate devices are not microphones a person speaks into.
bool isPhysical(const MicDevice& device);

std::vector<MicDevice> usableDevices(const std::vector<MicDevice>& devices);
std::vector<MicDevice> otherDevices(const std::vector<MicDevice>& devices);

// The ranked microphones in the user's order (unplugged ones by their stored name), then the
// connected usable ones nobody ranked, by transport.
std::vector<Row> rows(const std::vector<MicDevice>& devices, std::optional<quint32> currentID,
    const QStringList& ranking, const QMap<QString, QString>& names);

QStringList uids(const std::vector<Row>& rows);
// The order after dragging `moved` onto `target`; nothing when the move changes nothing.
std::optional<QStringList> movedOnto(
    const QStringList& order, const QString& moved, const QString& target);
// The order after moving `uid` by one place; nothing at either end or for an unknown uid.
std::optional<QStringList> movedBy(const QStringList& order, const QString& uid, int offset);
// The names to store with a new order: every row's present name over the stored ones.
QMap<QString, QString> namesForSave(QMap<QString, QString> names, const std::vector<Row>& rows);

QString title(const std::optional<QString>& currentName);
QString explanation(
    const MicMode& mode, const std::vector<MicDevice>& devices, const QStringList& ranking);
// "2 of 3: Studio Mic, not connected".
QString accessibleLabel(int position, int count, const Row& row);
// The icon name of a row's connection.
QString transportIcon(MicTransport transport);

} // namespace lumavert::MicRanking
