#include "app/microphone/MicSettingsModel.h"

#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace lumavert {

MicSettingsModel::MicSettingsModel(
    bool inert, std::shared_ptr<AudioDevices> backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend ? std::move(backend) : AudioDevices::current())
{
    if (inert)
        return;
    reload();
    auto& center = NotificationCenter::defaultCenter();
    const QPointer<MicSettingsModel> self(this);
    // Posts may come from the settings' writer or the sound server's thread; reload on ours.
    const auto reloadLater = [self](const QVariant&) {
        if (self)
            postTo(self.data(), [self] {
                if (self)
                    self->reload();
            });
    };
    for (const QString& name : { AudioInputDevices::lumavertInputDevicesChanged,
             AudioInputDevices::lumavertDefaultInputChanged, SettingsStore::settingChangedName() })
        m_observers.push_back(center.observe(name, reloadLater, this));
}

MicSettingsModel::~MicSettingsModel()
{
    for (const quint64 id : m_observers)
        NotificationCenter::defaultCenter().remove(id);
}

AudioDevices& MicSettingsModel::backend() const
{
    return *m_backend;
}

void MicSettingsModel::reload()
{
    const SettingsStore settings;
    m_devices = AudioInputDevices::devices(backend());
    m_currentID = AudioInputDevices::currentDefaultID(backend());
    m_mode = settings.micMode().value_or(MicMode::automatic());
    m_ranking = settings.micRanking();
    m_names = settings.micNames();
    emit changed();
}

std::optional<QString> MicSettingsModel::currentName() const
{
    if (!m_currentID)
        return std::nullopt;
    const auto device = std::find_if(m_devices.begin(), m_devices.end(),
        [this](const MicDevice& candidate) { return candidate.id == *m_currentID; });
    if (device == m_devices.end())
        return std::nullopt;
    return device->name;
}

std::vector<MicRanking::Row> MicSettingsModel::rows() const
{
    return MicRanking::rows(m_devices, m_currentID, m_ranking, m_names);
}

void MicSettingsModel::select(const QString& uid)
{
    const SettingsStore settings;
    if (uid.isEmpty()) {
        settings.setMicMode(MicMode::automatic());
    } else {
        const auto device = std::find_if(m_devices.begin(), m_devices.end(),
            [&](const MicDevice& candidate) { return candidate.uid == uid; });
        if (device != m_devices.end()) {
            // A copy: storing the choice may reload the device list under the iterator.
            const MicDevice chosen = *device;
            settings.setMicMode(MicMode::fixed(chosen.uid, chosen.name));
            // A failure is logged by the capture layer; the reload shows the input really in use.
            AudioInputDevices::setDefault(backend(), chosen.id);
        }
    }
    reload();
}

void MicSettingsModel::moveOnto(const QString& moved, const QString& target)
{
    if (const auto order = MicRanking::movedOnto(MicRanking::uids(rows()), moved, target))
        saveOrder(*order);
}

void MicSettingsModel::moveBy(const QString& uid, int offset)
{
    if (const auto order = MicRanking::movedBy(MicRanking::uids(rows()), uid, offset))
        saveOrder(*order);
}

void MicSettingsModel::forget(const QString& uid)
{
    QStringList ranking = m_ranking;
    ranking.removeAll(uid);
    saveOrder(ranking);
}

void MicSettingsModel::followSystem()
{
    SettingsStore().setMicRanking({}, {});
    reload();
}

void MicSettingsModel::saveOrder(const QStringList& order)
{
    SettingsStore().setMicRanking(order, MicRanking::namesForSave(m_names, rows()));
    reload();
}

QString MicSettingsModel::title() const
{
    return MicRanking::title(currentName());
}

QString MicSettingsModel::explanation() const
{
    return MicRanking::explanation(m_mode, m_devices, m_ranking);
}

QString MicSettingsModel::selectedUid() const
{
    const MicMode::Fixed* fixed = m_mode.fixedDevice();
    return fixed ? fixed->uid : QString();
}

QString MicSettingsModel::missingFixedName() const
{
    const MicMode::Fixed* fixed = m_mode.fixedDevice();
    if (!fixed)
        return {};
    const bool present = std::any_of(m_devices.begin(), m_devices.end(),
        [&](const MicDevice& device) { return device.uid == fixed->uid; });
    return present ? QString() : fixed->name;
}

bool MicSettingsModel::orderShown() const
{
    const MicMode::Fixed* fixed = m_mode.fixedDevice();
    if (fixed && !fixed->uid.isEmpty())
        return false;
    return rows().size() >= 2;
}

QVariantList MicSettingsModel::rowsForView() const
{
    const auto all = rows();
    QVariantList list;
    int position = 0;
    for (const MicRanking::Row& row : all) {
        ++position;
        list.append(QVariantMap {
            { QStringLiteral("uid"), row.uid },
            { QStringLiteral("name"), row.name },
            { QStringLiteral("connected"), row.connected },
            { QStringLiteral("inUse"), row.inUse },
            { QStringLiteral("icon"), MicRanking::transportIcon(row.transport) },
            { QStringLiteral("position"), position },
            { QStringLiteral("accessibleName"),
                MicRanking::accessibleLabel(position, int(all.size()), row) },
        });
    }
    return list;
}

namespace {

QVariantList devicesForView(const std::vector<MicDevice>& devices)
{
    QVariantList list;
    for (const MicDevice& device : devices)
        list.append(QVariantMap {
            { QStringLiteral("uid"), device.uid }, { QStringLiteral("name"), device.name } });
    return list;
}

} // namespace

QVariantList MicSettingsModel::usableForView() const
{
    return devicesForView(MicRanking::usableDevices(m_devices));
}

QVariantList MicSettingsModel::othersForView() const
{
    return devicesForView(MicRanking::otherDevices(m_devices));
}

} // namespace lumavert
