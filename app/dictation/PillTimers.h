#pragma once

#include "base/CancelToken.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace lumavert {

class Clock;
class DictationCoordinator;
class DictationPill;

// The pill's own timing through a dictation: the elapsed time while it records, the slow sign
// when finishing takes long, the sign that the microphone is still waking, and how long a
// correction stays in view. None of it changes what the dictation does. Main thread.
class PillTimers final : public QObject
{
    Q_OBJECT

public:
    // `pill` may be null: nothing is timed.
    PillTimers(DictationPill* pill, Clock& clock, const DictationCoordinator& coordinator,
        QObject* parent = nullptr);
    ~PillTimers() override;

    // Counts from `startedAtMs` (monotonic) every half second.
    void startElapsed(qint64 startedAtMs);
    void stopElapsed();
    // After 3 s of finishing the pill says it is slow.
    void startSlow();
    void stopSlow();
    // 400 ms into a recording without audio the pill shows the microphone waking; audio
    // flowing ends the watch.
    void watchMicWake();
    void audioFlowing();
    // The coordinator's correction shows at least 300 ms, longer with the transcript on show,
    // unless a newer partial transcript replaces it.
    void showCorrection();
    // Whether a partial transcript may replace what shows now.
    bool correctionHeld() const;
    // A new dictation: no correction and no partial transcript left.
    void clearCorrection();

private:
    DictationPill* m_pill = nullptr;
    Clock& m_clock;
    const DictationCoordinator& m_coordinator;
    std::optional<qint64> m_startedAtMs;
    CancelToken m_elapsedTask;
    CancelToken m_slowTask;
    CancelToken m_micWakeTask;
    CancelToken m_correctionClear;
    QDateTime m_correctionHoldUntil;
};

} // namespace lumavert
