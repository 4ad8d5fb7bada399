#pragma once

#include "core/input/MicDevice.h"
#include "platform/AudioDevices.h"
#include "platform/Clock.h"
#include "platform/PowerState.h"
#include "platform/ProcessAudio.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Keeps the system's default input on the microphone the user prefers ("micMode", "micRanking",
// "micNames"), moves away from a closed lid's built-in microphone, and from a microphone found
// silent. Used on the main thread only.
class MicSwitcher final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        std::shared_ptr<AudioDevices> devices;
        std::shared_ptr<PowerState> power;
        std::shared_ptr<ProcessAudio> processes;
        const Clock* clock = nullptr;
        qint32 ownPID = 0;
    };

    struct Switch
    {
        // Nothing when the previous default input was not among the devices.
        std::optional<MicDevice> previous;
        MicDevice next;
        bool lidClosed = false;
    };

    // A microphone found silent is avoided for this long.
    static constexpr qint64 silentMemoryMs = 600'000;

    explicit MicSwitcher(Services services, QObject* parent = nullptr);
    // Over the installed backends, made on first use.
    static MicSwitcher& shared();

    // Installed by the controller: a dictation is warming or recording; a meeting records.
    std::function<bool()> isRecording;
    std::function<bool()> meetingRecording;

    // Listens for device, setting, wake and screen changes, then reconsiders once.
    void start();
    // Applies the mode and ranking unless something records; then it waits in pendingApply.
    void reconsider();
    // Applies them before a capture, whoever records; a sentence when the user should know why.
    std::optional<QString> prepareCapture();
    // The capture's device delivers only silence: switch away if possible, and say so.
    std::optional<QString> micWasSilent(quint32 deviceID);
    bool pendingApply() const { return m_pendingApply; }

    // The switch made, or nothing when nothing changed.
    std::optional<Switch> apply();

    // A device name as the sentences show it: long names are cut.
    static QString displayName(const QString& name);

private:
    QStringList effectiveRanking(const std::vector<MicDevice>& devices) const;
    // Forgets old silences first.
    QSet<QString> silentSet();
    bool anotherProgramRecords() const;
    void reconsiderSoon();

    Services m_services;
    // Device UID → monotonic time it was found silent.
    std::map<QString, qint64> m_silentSince;
    bool m_pendingApply = false;
    bool m_started = false;
};

} // namespace lumavert
