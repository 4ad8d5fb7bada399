#pragma once

#include "core/foundation/SerialQueue.h"
#include "core/input/QuietAudio.h"
#include "platform/AudioOutputs.h"
#include "platform/Clock.h"
#include "platform/ProcessAudio.h"
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// Silences the default output while a dictation records over other programs' sound, and puts it
// back afterwards. What puts the output back is written down before the output changes and kept
// until it is back, so that a process that ended while the output was silenced is put right at
// the next start, however much later.
class MusicQuieter
{
public:
    // The change in force, stored under "quietMusic.pending".
    struct Pending
    {
        QString deviceUID;
        QuietAudio::OutputState state;
        QDateTime at;

        QByteArray encoded() const;
        static std::optional<Pending> decode(const QByteArray& data);
        bool operator==(const Pending&) const = default;
    };

    struct Services
    {
        std::shared_ptr<AudioOutputs> outputs;
        std::shared_ptr<ProcessAudio> processes;
        std::shared_ptr<UserDefaults> defaults;
        const Clock* clock = nullptr;
        qint32 ownPID = 0;
    };

    static inline const QString pendingKey = QStringLiteral("quietMusic.pending");

    explicit MusicQuieter(Services services);
    // Over the installed backends and the standard defaults, made on first use.
    static MusicQuieter& shared();

    // Each returns at once; the work runs in order on the quieter's own queue.
    // Call on the main thread: reads the "quietMusic" setting there.
    void begin();
    void end();
    void recoverUnfinished();

    // Waits until everything asked so far has run.
    void waitForDone();

private:
    void quiet(bool speakersOnly);
    void restore();
    void recover();
    void putBack(const Pending& pending);

    Services m_services;
    // Touched only on m_queue.
    std::optional<Pending> m_muted;
    SerialQueue m_queue;
};

} // namespace lumavert
