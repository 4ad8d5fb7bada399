#pragma once

#include "app/news/CallDetecting.h"
#include "core/meetings/CallSignal.h"
#include "core/meetings/MicActivity.h"
#include "platform/ProcessAudio.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

class Clock;
class MeetingCalendarWatching;
class MeetingControlling;
class UserDefaults;
class Workspace;

// Notices calls: which programs use the microphone, whether one is a call application or a
// browser on a meeting page, and what the call signal makes of it (an offer, the recorded call
// gone quiet, the call over). Polls on the main thread; the two blocking reads (the sound
// server's streams, the browser's window title) run on the thread pool. Where the sound server
// tells of its record streams, nothing is polled while no other program records and no call is
// in hand: its news starts the next scan.
class MeetingDetector final : public CallDetecting
{
    Q_OBJECT
public:
    struct Services
    {
        std::shared_ptr<ProcessAudio> audio;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<Clock> clock;
        // Read for its phase; none counts as never recording.
        std::shared_ptr<MeetingControlling> controller;
        // Read for its last offer; none counts as never having offered.
        std::shared_ptr<MeetingCalendarWatching> calendar;
        qint32 ownPid = 0;
        // False: only a recording is polled for, and the timer rests in between (while nothing
        // can show an offer, idle polls would only wake the application).
        bool pollWhileIdle = true;
    };

    // Polling interval while a meeting records, and otherwise.
    static constexpr double recordingInterval = 0.5;
    static constexpr double idleInterval = 2;
    // The key is looked up again when its last reading is older than this.
    static constexpr double keyRecheckSeconds = 30;
    // An offer this soon after the calendar's reminder is dropped.
    static constexpr double calendarQuietSeconds = 900;
    static constexpr const char* frontmostOnlyBrowser = "com.apple.Safari";
    static constexpr const char* mutedKey = "meetingSuggestionsMuted";

    explicit MeetingDetector(Services services, QObject* parent = nullptr);
    ~MeetingDetector() override;

    bool callActive() const override { return m_callActive; }
    std::optional<CallSignal::Call> suggestion() const override { return m_suggestion; }
    void clearSuggestion() override { setSuggestion(std::nullopt); }
    void setInterval(double seconds) override;
    double interval() const { return m_interval; }
    bool timerRunning() const { return m_timer.isActive(); }

    // One tick: a scan starts unless one is still running or none is wanted.
    void poll();
    // The sound server's record streams changed: a scan, or one more after the running one.
    void streamsChanged();
    // "Don't ask for this app" for the call offered now.
    void muteSuggestedApp();
    // Whether a Gemini key is stored, read at most every 30 s.
    bool hasGeminiKey();
    bool scanning() const { return m_polling; }

    // Which call the microphone users belong to: its id and display name.
    using Heard = CallSignal::Heard;
    QCoro::Task<std::optional<Heard>> identifyCall(std::vector<MicActivity::Process> processes);
    // Advances the call signal with what a scan heard and acts on its event.
    void handleSignal(const std::optional<Heard>& heard, bool recording);

signals:
    // The recorded call seems over: the meeting controller starts its countdown.
    void recordedCallEnded();
    void callActiveChanged();
    // A scan was handled (tests wait for it).
    void scanned();

private:
    bool recording() const;
    bool suggestionsOn() const;
    QSet<QString> mutedApps() const;
    void setSuggestion(std::optional<CallSignal::Call> call);
    QCoro::Task<void> scan(bool recording);
    // Stops the idle timer where the sound server's news is enough.
    void restIfTold();

    Services m_services;
    std::optional<CallSignal::Call> m_suggestion;
    bool m_callActive = false;
    CallSignal m_signal;
    QTimer m_timer;
    bool m_polling = false;
    // The name of the call each browser holds, kept until the call ends.
    QHash<QString, QString> m_namedCalls;
    double m_interval = 0;
    std::optional<QDateTime> m_keyCheckedAt;
    bool m_cachedHasKey = false;
    // Connected to the sound server's news of record streams.
    bool m_listening = false;
    bool m_toldWhileScanning = false;
    // Another program recorded at the last scan.
    bool m_othersRecording = false;
};

} // namespace lumavert
