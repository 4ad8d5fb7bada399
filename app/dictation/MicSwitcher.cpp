#include "app/dictation/MicSwitcher.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "core/input/MicChoice.h"
#include "core/input/PlaybackApps.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace lumavert {
namespace {

const MicDevice* find(const std::vector<MicDevice>& devices, quint32 id)
{
    const auto found = std::find_if(
        devices.begin(), devices.end(), [id](const MicDevice& device) { return device.id == id; });
    return found == devices.end() ? nullptr : &*found;
}

const MicDevice* findUID(const std::vector<MicDevice>& devices, const QString& uid)
{
    const auto found = std::find_if(devices.begin(), devices.end(),
        [&uid](const MicDevice& device) { return device.uid == uid; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace

MicSwitcher::MicSwitcher(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

MicSwitcher& MicSwitcher::shared()
{
    static MicSwitcher* switcher = new MicSwitcher(
        Services { AudioDevices::current(), PowerState::current(), ProcessAudio::current(),
            &Clock::system(), qint32(QCoreApplication::applicationPid()) });
    return *switcher;
}

QString MicSwitcher::displayName(const QString& name)
{
    // Counted and cut in what the user sees as characters: a cut inside an emoji or an accented
    // letter would show a broken one.
    if (Text::graphemeCount(name) <= 22)
        return name;
    return Text::graphemePrefix(name, 20).trimmed() + QStringLiteral("…");
}

void MicSwitcher::start()
{
    if (!m_started) {
        m_started = true;
        AudioInputDevices::startMonitoringDeviceList(*m_services.devices);
        auto& center = NotificationCenter::defaultCenter();
        center.observe(
            AudioInputDevices::lumavertInputDevicesChanged,
            [this](const QVariant&) { reconsiderSoon(); }, this);
        center.observe(
            SettingsStore::settingChangedName(),
            [this](const QVariant& key) {
                const QString name = key.toString();
                if (name == QLatin1String("micMode") || name == QLatin1String("micRanking"))
                    reconsiderSoon();
            },
            this);
        connect(m_services.power.get(), &PowerState::wokeUp, this, &MicSwitcher::reconsiderSoon);
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(gui, &QGuiApplication::screenAdded, this, &MicSwitcher::reconsiderSoon);
            connect(gui, &QGuiApplication::screenRemoved, this, &MicSwitcher::reconsiderSoon);
            connect(
                gui, &QGuiApplication::primaryScreenChanged, this, &MicSwitcher::reconsiderSoon);
        }
    }
    reconsider();
}

void MicSwitcher::reconsiderSoon()
{
    // Notifications may arrive on any thread and in the middle of other work.
    postTo(this, [this] { reconsider(); });
}

bool MicSwitcher::anotherProgramRecords() const
{
    const auto processes = m_services.processes->processes();
    return std::any_of(processes.begin(), processes.end(), [this](const auto& process) {
        return process.input && process.pid != m_services.ownPID
            && !PlaybackApps::isBackgroundListener(process.bundleID);
    });
}

void MicSwitcher::reconsider()
{
    if ((isRecording && isRecording()) || (meetingRecording && meetingRecording())) {
        m_pendingApply = true;
        return;
    }
    // The default input is not moved under another program's recording.
    if (anotherProgramRecords()) {
        m_pendingApply = true;
        return;
    }
    m_pendingApply = false;
    apply();
}

QStringList MicSwitcher::effectiveRanking(const std::vector<MicDevice>& devices) const
{
    const SettingsStore settings;
    const QMap<QString, QString> names = settings.micNames();
    QStringList ranking;
    for (const QString& uid : settings.micRanking()) {
        if (findUID(devices, uid)) {
            ranking.append(uid);
            continue;
        }
        // A device that came back under a new identifier is known by its name; Bluetooth names
        // are too often alike to be trusted.
        const QString remembered = names.value(uid);
        const auto renamed = std::find_if(devices.begin(), devices.end(), [&](const auto& device) {
            return device.transport != MicTransport::bluetooth && !remembered.isEmpty()
                && device.name == remembered;
        });
        ranking.append(renamed == devices.end() ? uid : renamed->uid);
    }
    return ranking;
}

QSet<QString> MicSwitcher::silentSet()
{
    const qint64 now = m_services.clock->monotonicMs();
    std::erase_if(
        m_silentSince, [now](const auto& entry) { return now - entry.second >= silentMemoryMs; });
    QSet<QString> silent;
    for (const auto& [uid, since] : m_silentSince)
        silent.insert(uid);
    return silent;
}

std::optional<MicSwitcher::Switch> MicSwitcher::apply()
{
    AudioDevices& backend = *m_services.devices;
    const std::vector<MicDevice> devices = AudioInputDevices::devices(backend);
    const std::optional<quint32> current = AudioInputDevices::currentDefaultID(backend);
    const bool lidClosed = AudioInputDevices::lidClosed(*m_services.power);

    MicMode mode = SettingsStore().micMode().value_or(MicMode::automatic());
    if (const auto* fixed = mode.fixedDevice(); fixed && !findUID(devices, fixed->uid)) {
        const auto sameName = std::find_if(devices.begin(), devices.end(),
            [&](const MicDevice& device) { return device.name == fixed->name; });
        if (sameName != devices.end())
            mode = MicMode::fixed(sameName->uid, fixed->name);
    }

    const auto chosen = MicChoice::preferred(
        devices, current, mode, effectiveRanking(devices), lidClosed, silentSet());
    if (!chosen || (current && chosen->id == *current))
        return std::nullopt;
    if (!AudioInputDevices::setDefault(backend, chosen->id))
        return std::nullopt;
    const MicDevice* previous = current ? find(devices, *current) : nullptr;
    qCInfo(Log::audio(), "mic switcher: %s → %s",
        previous ? qUtf8Printable(previous->name) : "none", qUtf8Printable(chosen->name));
    return Switch { previous ? std::optional<MicDevice>(*previous) : std::nullopt, *chosen,
        lidClosed };
}

std::optional<QString> MicSwitcher::prepareCapture()
{
    m_pendingApply = false;
    const auto made = apply();
    if (!made || !made->previous)
        return std::nullopt;
    if (made->lidClosed && made->previous->transport == MicTransport::builtIn)
        return QStringLiteral("Lid closed, so using ") + displayName(made->next.name);
    if (silentSet().contains(made->previous->uid))
        return displayName(made->previous->name) + QStringLiteral(" was silent, so using ")
            + displayName(made->next.name);
    return std::nullopt;
}

std::optional<QString> MicSwitcher::micWasSilent(quint32 deviceID)
{
    AudioDevices& backend = *m_services.devices;
    const std::vector<MicDevice> devices = AudioInputDevices::devices(backend);
    const MicDevice* silentDevice = find(devices, deviceID);
    if (!silentDevice)
        return std::nullopt;
    const MicDevice device = *silentDevice;
    // A Bluetooth headset is often silent only until its profile settles: avoided now, not
    // remembered.
    if (device.transport != MicTransport::bluetooth)
        m_silentSince[device.uid] = m_services.clock->monotonicMs();
    QSet<QString> silent = silentSet();
    silent.insert(device.uid);

    const auto alternative = MicChoice::rescue(device.uid, devices, effectiveRanking(devices),
        silent, AudioInputDevices::lidClosed(*m_services.power), false);
    if (!alternative)
        return displayName(device.name)
            + QStringLiteral(" hears nothing. Check it in Sound settings.");
    if (!AudioInputDevices::setDefault(backend, alternative->id))
        return displayName(device.name) + QStringLiteral(" hears nothing.");
    qCInfo(Log::audio(), "mic switcher: %s silent → %s", qUtf8Printable(device.name),
        qUtf8Printable(alternative->name));
    return QStringLiteral("Mic was silent, switched to ") + displayName(alternative->name)
        + QStringLiteral(". Say it again.");
}

} // namespace lumavert
