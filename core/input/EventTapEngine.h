#pragma once

#include "base/CancelToken.h"
#include "core/foundation/HotkeyKey.h"
#include "core/history/AgentChord.h"
#include "core/input/HotkeyIntent.h"
#include "core/input/HotkeyProcessor.h"
#include "core/input/ModifierDoubleTap.h"
#include "platform/Clock.h"
#include "platform/KeyEvents.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class QThread;

namespace lumavert {

// Sees the keyboard of the whole system through the key tap, feeds the talk-key state machine,
// runs the second-tap timer it asks for, recognises the writing-tools double tap, the agent chord
// and the routes of Escape, and reports intents by signals. They are emitted on the tap's
// thread, or on the timer queue "ai.lumavert.mac.hotkey.timer" for what a timer causes, never
// while the engine's lock is held: a receiver with a context on another thread hears them queued.
class EventTapEngine final : public QObject
{
    Q_OBJECT

public:
    enum class State { stopped, permissionDenied, running };

    EventTapEngine(HotkeyKey key, KeyEvents& events, Clock& clock = Clock::system());
    ~EventTapEngine() override;

    // Creates the tap when none exists and reports whether it runs.
    bool start();
    void stop();
    State state() const { return m_state.load(); }
    // A running tap may have no keyboard to hear (the last one unplugged) until one comes.
    bool hearsKeyboard() const { return m_hearsKeyboard.load(); }
    // Whether the tap tells the key let go; where not, each press starts or ends a dictation.
    bool tellsReleases() const { return m_events.tellsReleases(); }

    void setKey(HotkeyKey key);
    void setWritingToolsKey(std::optional<HotkeyKey> key);
    void setDoubleTapLockEnabled(bool enabled);
    void setTapToToggleEnabled(bool enabled);
    void resetGrammar();
    void setWindowWantsEscape(bool wants);
    void setExternalSessionActive(bool active);

    HotkeyKey key() const;
    std::optional<HotkeyKey> writingToolsKey() const;
    // Whether this keyboard can report the key at all (fn never reaches most PC keyboards).
    bool isKeyAvailable(HotkeyKey key) const;

    // Returns once the timer work submitted so far has run.
    void drainTimerQueue();

signals:
    // Connected before start().
    void intentDetected(HotkeyIntent intent);
    void tapRevived();
    void writingToolsGesture();
    void windowEscapePressed();
    // The tap began or stopped running after start(): a desktop that closed its session, say.
    void stateChanged();
    // A press waits out the hold-back before it begins a dictation (see
    // HotkeyProcessor::otherKeysUnseen); the end is told after the intents the press gave, so a
    // begin comes first.
    void pressHeldBack();
    void heldBackPressEnded();

private:
    KeyEvents::Disposition handleEvent(const KeyEvents::Event& event);
    KeyEvents::Disposition handleKeyDown(const KeyEvents::Event& event, double now);
    KeyEvents::Disposition handleFlagsChanged(const KeyEvents::Event& event, double now);
    void handleStatus(KeyEvents::Status status, const QString& detail);
    void reviveTap(const char* how);

    // Runs the processor with the lock held, then releases it, hands timer work to the timer
    // queue and delivers the intents.
    void step(HotkeyProcessor::Event event, double now, std::unique_lock<std::mutex>& lock,
        bool markAgentAfter = false);
    void updateSwallowingLocked();
    bool heldBackLocked() const;
    void deliver(HotkeyIntent intent);
    double uptime() const;

    void submitToTimerQueue(std::function<void()> work);
    void runOnTimerQueueAndWait(const std::function<void()>& work);
    void applyTimer(std::optional<double> armTimer);
    QCoro::Task<> runDoubleTapTimer(std::chrono::milliseconds delay, CancelToken token);
    void doubleTapTimerFired(const CancelToken& token);
    void startHealthTimer();
    QCoro::Task<> runHealthTimer(CancelToken token);
    void healthPoll();
    void cancelTimers();

    KeyEvents& m_events;
    Clock& m_clock;
    std::atomic<State> m_state { State::stopped };
    std::atomic<bool> m_hearsKeyboard { true };

    mutable std::mutex m_lock;
    HotkeyKey m_key;
    HotkeyProcessor m_processor;
    bool m_keyIsDown = false;
    std::optional<HotkeyKey> m_writingToolsKey;
    bool m_writingToolsKeyIsDown = false;
    ModifierDoubleTap m_doubleTap;
    AgentChord m_chord;
    // The agent's chord came while the press was held back.
    bool m_agentHeldBack = false;
    bool m_externalSessionActive = false;
    bool m_windowWantsEscape = false;

    // Start-up and tear-down, on the caller's thread.
    std::mutex m_startMutex;
    std::condition_variable m_stateChanged;
    bool m_tapExists = false;

    // The timer queue: a thread with an event loop, so that clock sleeps can run there.
    QThread* m_timerThread = nullptr;
    QObject* m_timerContext = nullptr;
    std::mutex m_timerMutex;
    std::optional<CancelToken> m_doubleTapTimer;
    std::optional<CancelToken> m_healthTimer;
};

} // namespace lumavert
