#include "core/input/EventTapEngine.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/FlowTrace.h"
#include "core/input/EscapeRoute.h"

#include <QObject>
#include <QThread>

#include <algorithm>

namespace lumavert {
namespace {

using Disposition = KeyEvents::Disposition;

using Key = KeyEvents::Key;

constexpr KeyEvents::Modifiers anyModifier
    = KeyEvents::shift | KeyEvents::control | KeyEvents::alt | KeyEvents::super;
constexpr std::chrono::seconds startWait { 2 };
constexpr std::chrono::seconds healthInterval { 5 };

} // namespace

EventTapEngine::EventTapEngine(HotkeyKey key, KeyEvents& events, Clock& clock)
    : m_events(events)
    , m_clock(clock)
    , m_key(key)
{
    m_timerThread = new QThread;
    m_timerThread->setObjectName(QStringLiteral("ai.lumavert.mac.hotkey.timer"));
    m_timerContext = new QObject;
    m_timerContext->moveToThread(m_timerThread);
    markEnd(m_timerThread);
    m_timerThread->start();
}

EventTapEngine::~EventTapEngine()
{
    stop();
    // Let cancelled sleeps wake and finish before the queue's loop ends.
    drainTimerQueue();
    m_timerThread->quit();
    waitForEnd(m_timerThread);
    delete m_timerContext;
    delete m_timerThread;
}

bool EventTapEngine::start()
{
    std::unique_lock startLock(m_startMutex);
    // A retry after the user granted the permission.
    if (m_state.load() == State::permissionDenied) {
        startLock.unlock();
        m_events.stop();
        startLock.lock();
        m_tapExists = false;
        m_state.store(State::stopped);
    }
    if (m_tapExists)
        return m_state.load() == State::running;

    m_tapExists = true;
    startLock.unlock();
    {
        std::lock_guard lock(m_lock);
        m_processor.otherKeysUnseen = !m_events.seesOtherKeys();
    }
    m_events.start([this](const KeyEvents::Event& event) { return handleEvent(event); },
        [this](KeyEvents::Status status, const QString& detail) { handleStatus(status, detail); });
    startLock.lock();
    m_stateChanged.wait_for(
        startLock, startWait, [this] { return m_state.load() != State::stopped; });
    const bool running = m_state.load() == State::running;
    startLock.unlock();
    if (running) {
        {
            std::lock_guard lock(m_lock);
            updateSwallowingLocked();
        }
        // The look every five seconds is for a tap the system may switch off unannounced;
        // without one the engine wakes for nothing.
        if (m_events.mayBeDisabledSilently())
            startHealthTimer();
    }
    return running;
}

void EventTapEngine::stop()
{
    cancelTimers();
    m_events.stop();
    m_events.setSwallowing({});
    // No timer and no release ends a held-back press any more.
    bool wasHeldBack = false;
    {
        std::lock_guard lock(m_lock);
        wasHeldBack = heldBackLocked();
        if (wasHeldBack) {
            m_processor.reset();
            m_agentHeldBack = false;
        }
    }
    if (wasHeldBack)
        emit heldBackPressEnded();
    std::lock_guard startLock(m_startMutex);
    m_tapExists = false;
    m_state.store(State::stopped);
}

void EventTapEngine::handleStatus(KeyEvents::Status status, const QString& detail)
{
    switch (status) {
    case KeyEvents::Status::noKeyboard:
    case KeyEvents::Status::running: {
        m_hearsKeyboard.store(status == KeyEvents::Status::running);
        if (status == KeyEvents::Status::noKeyboard)
            qCWarning(Log::hotkey()) << "EventTapEngine: no keyboard to hear";
        HotkeyKey key;
        {
            std::lock_guard lock(m_lock);
            key = m_key;
        }
        {
            std::lock_guard startLock(m_startMutex);
            m_state.store(State::running);
        }
        m_stateChanged.notify_all();
        qCInfo(Log::hotkey()).noquote()
            << QStringLiteral("EventTapEngine: tap running (key=%1)").arg(rawValue(key));
        emit stateChanged();
        break;
    }
    case KeyEvents::Status::failed:
        qCCritical(Log::hotkey()).noquote()
            << QStringLiteral("EventTapEngine: tap creation failed — %1").arg(detail);
        {
            std::lock_guard startLock(m_startMutex);
            m_state.store(State::permissionDenied);
        }
        m_stateChanged.notify_all();
        emit stateChanged();
        break;
    case KeyEvents::Status::ended:
        qCInfo(Log::hotkey()) << "EventTapEngine: run loop exited";
        break;
    }
}

void EventTapEngine::setKey(HotkeyKey key)
{
    std::lock_guard lock(m_lock);
    if (key == m_key)
        return;
    m_key = key;
    m_keyIsDown = false;
    if (m_writingToolsKey == key)
        m_writingToolsKey.reset();
}

void EventTapEngine::setWritingToolsKey(std::optional<HotkeyKey> key)
{
    std::lock_guard lock(m_lock);
    m_writingToolsKey = key == m_key ? std::nullopt : key;
    m_writingToolsKeyIsDown = false;
    m_doubleTap.setIdle();
}

void EventTapEngine::setDoubleTapLockEnabled(bool enabled)
{
    std::lock_guard lock(m_lock);
    m_processor.doubleTapLockEnabled = enabled;
}

void EventTapEngine::setTapToToggleEnabled(bool enabled)
{
    std::lock_guard lock(m_lock);
    m_processor.tapToToggleEnabled = enabled;
}

void EventTapEngine::resetGrammar()
{
    std::unique_lock lock(m_lock);
    const bool wasHeldBack = heldBackLocked();
    m_processor.reset();
    m_agentHeldBack = false;
    updateSwallowingLocked();
    lock.unlock();
    if (wasHeldBack)
        emit heldBackPressEnded();
}

void EventTapEngine::setWindowWantsEscape(bool wants)
{
    std::lock_guard lock(m_lock);
    m_windowWantsEscape = wants;
    updateSwallowingLocked();
}

void EventTapEngine::setExternalSessionActive(bool active)
{
    std::lock_guard lock(m_lock);
    m_externalSessionActive = active;
    updateSwallowingLocked();
}

HotkeyKey EventTapEngine::key() const
{
    std::lock_guard lock(m_lock);
    return m_key;
}

std::optional<HotkeyKey> EventTapEngine::writingToolsKey() const
{
    std::lock_guard lock(m_lock);
    return m_writingToolsKey;
}

bool EventTapEngine::isKeyAvailable(HotkeyKey key) const
{
    return m_events.canObserve(keyCode(key));
}

double EventTapEngine::uptime() const
{
    return double(m_clock.monotonicMs()) / 1000.0;
}

Disposition EventTapEngine::handleEvent(const KeyEvents::Event& event)
{
    switch (event.type) {
    case KeyEvents::Type::tapDisabledByTimeout:
        reviveTap("timeout");
        return Disposition::pass;
    case KeyEvents::Type::tapDisabledByUserInput:
        reviveTap("user input");
        return Disposition::pass;
    case KeyEvents::Type::keyDown:
        return handleKeyDown(event, uptime());
    case KeyEvents::Type::flagsChanged:
        return handleFlagsChanged(event, uptime());
    }
    return Disposition::pass;
}

void EventTapEngine::reviveTap(const char* how)
{
    {
        std::lock_guard startLock(m_startMutex);
        if (!m_tapExists)
            return;
    }
    m_events.setEnabled(true);
    qCCritical(Log::hotkey()).noquote()
        << QStringLiteral("EventTapEngine: tap disabled by %1 — re-enabled").arg(how);
    emit tapRevived();
}

Disposition EventTapEngine::handleKeyDown(const KeyEvents::Event& event, double now)
{
    std::unique_lock lock(m_lock);
    if (isEcho(m_key, event.key))
        return Disposition::pass;
    // Any key press interrupts a writing-tools double tap.
    m_doubleTap.setIdle();
    if (event.sourceUserData == SyntheticEventTag || event.isRepeat)
        return Disposition::pass;

    if (event.key == Key::escape) {
        const EscapeRoute route = EscapeRouting::route(m_processor.isSessionActive(),
            m_externalSessionActive, m_windowWantsEscape, (event.modifiers & anyModifier) != 0);
        switch (route) {
        case EscapeRoute::session:
            step(HotkeyProcessor::Event::escDown, now, lock);
            return Disposition::swallow;
        case EscapeRoute::external:
            lock.unlock();
            deliver(HotkeyIntent::cancel);
            return Disposition::swallow;
        case EscapeRoute::window:
            lock.unlock();
            emit windowEscapePressed();
            return Disposition::swallow;
        case EscapeRoute::app:
            return Disposition::pass;
        }
    }
    if (event.key == Key::space
        && std::holds_alternative<HotkeyProcessor::Pressed>(m_processor.phase)) {
        step(HotkeyProcessor::Event::spaceLock, now, lock);
        return Disposition::swallow;
    }
    if (!m_processor.isSessionActive())
        return Disposition::pass;
    if ((event.key == Key::returnKey || event.key == Key::keypadEnter)
        && std::holds_alternative<HotkeyProcessor::Locked>(m_processor.phase)) {
        step(HotkeyProcessor::Event::returnDown, now, lock);
        return Disposition::swallow;
    }
    // The key still reaches the application.
    step(HotkeyProcessor::Event::otherKeyDown, now, lock);
    return Disposition::pass;
}

Disposition EventTapEngine::handleFlagsChanged(const KeyEvents::Event& event, double now)
{
    std::unique_lock lock(m_lock);

    // The agent chord: a chord modifier went down while the talk key is held.
    const AgentChord::Modifier chordModifier = AgentChord::modifier(m_key);
    const bool isChordKey
        = std::find(chordModifier.keyCodes.begin(), chordModifier.keyCodes.end(), event.key)
        != chordModifier.keyCodes.end();
    if (isChordKey && m_keyIsDown && (event.modifiers & chordModifier.flagMask)) {
        const bool marks = m_chord.withinWindow(now);
        // The dictation the mark is for begins once the hold-back is over.
        if (marks && heldBackLocked()) {
            m_agentHeldBack = true;
            return Disposition::pass;
        }
        lock.unlock();
        if (marks)
            deliver(HotkeyIntent::markAgent);
        return Disposition::pass;
    }

    // The writing-tools key: only real changes of its own flag are fed to the detector. A tap
    // that tells no other key would take Alt+Tab twice for a double tap.
    if (m_writingToolsKey && event.key == keyCode(*m_writingToolsKey)
        && !m_processor.otherKeysUnseen) {
        const bool down = isDown(*m_writingToolsKey, event.modifiers);
        if (down != m_writingToolsKeyIsDown) {
            m_writingToolsKeyIsDown = down;
            const bool completed = m_doubleTap.handle(
                down ? ModifierDoubleTap::Input::down(now) : ModifierDoubleTap::Input::up(now));
            const bool busy = m_processor.isSessionActive() || m_externalSessionActive;
            lock.unlock();
            if (completed && !busy)
                emit writingToolsGesture();
            return Disposition::pass;
        }
    } else {
        m_doubleTap.setIdle();
    }

    // The talk key.
    if (event.key != keyCode(m_key))
        return Disposition::pass;
    const bool down = isDown(m_key, event.modifiers);
    if (down == m_keyIsDown)
        return Disposition::pass;
    m_keyIsDown = down;
    bool chordHeld = false;
    HotkeyProcessor::Event processorEvent;
    if (down) {
        FlowTrace::shared().notePendingKeyDown(FlowTrace::uptimeNanoseconds());
        chordHeld = (event.modifiers & chordModifier.flagMask) != 0;
        m_chord.talkKeyDown(now);
        processorEvent = HotkeyProcessor::Event::hotkeyDown;
    } else {
        FlowTrace::shared().mark(QStringLiteral("tapKeyUp"), FlowTrace::uptimeNanoseconds());
        m_chord.talkKeyUp();
        processorEvent = HotkeyProcessor::Event::hotkeyUp;
    }
    step(processorEvent, now, lock, chordHeld);
    // After the hand-over, which it must not delay: where the tap's share of a press ends.
    if (down)
        qCInfo(Log::hotkey()) << "tap: talk key down handed over";
    // The talk key's own changes never reach an application.
    return Disposition::swallow;
}

void EventTapEngine::step(HotkeyProcessor::Event event, double now,
    std::unique_lock<std::mutex>& lock, bool markAgentAfter)
{
    const bool wasHeldBack = heldBackLocked();
    const HotkeyProcessor::Effects effects = m_processor.handle(event, now);
    const bool heldBack = heldBackLocked();
    updateSwallowingLocked();
    if (heldBack) {
        m_agentHeldBack = m_agentHeldBack || markAgentAfter;
        markAgentAfter = false;
    } else {
        if (std::find(effects.intents.begin(), effects.intents.end(), HotkeyIntent::begin)
            != effects.intents.end())
            markAgentAfter = markAgentAfter || m_agentHeldBack;
        m_agentHeldBack = false;
    }
    // Submitted under the lock, so that the timer queue sees arming and cancelling in the order
    // the events produced them.
    if (effects.armTimer || effects.disarmTimer) {
        const std::optional<double> arm = effects.armTimer;
        submitToTimerQueue([this, arm] { applyTimer(arm); });
    }
    lock.unlock();
    if (heldBack && !wasHeldBack)
        emit pressHeldBack();
    for (HotkeyIntent intent : effects.intents)
        deliver(intent);
    if (markAgentAfter)
        deliver(HotkeyIntent::markAgent);
    // After the intents: a receiver on their thread hears a begin before the end of the wait.
    if (wasHeldBack && !heldBack)
        emit heldBackPressEnded();
}

bool EventTapEngine::heldBackLocked() const
{
    const auto* pressed = std::get_if<HotkeyProcessor::Pressed>(&m_processor.phase);
    return pressed && pressed->heldBack;
}

void EventTapEngine::updateSwallowingLocked()
{
    KeyEvents::Swallowing swallowing;
    swallowing.escape = m_processor.isSessionActive() || m_externalSessionActive;
    swallowing.unmodifiedEscape = m_windowWantsEscape;
    swallowing.space = std::holds_alternative<HotkeyProcessor::Pressed>(m_processor.phase);
    swallowing.returnKeys = std::holds_alternative<HotkeyProcessor::Locked>(m_processor.phase);
    m_events.setSwallowing(swallowing);
}

void EventTapEngine::deliver(HotkeyIntent intent)
{
    emit intentDetected(intent);
}

void EventTapEngine::submitToTimerQueue(std::function<void()> work)
{
    postTo(m_timerContext, std::move(work));
}

void EventTapEngine::runOnTimerQueueAndWait(const std::function<void()>& work)
{
    if (QThread::currentThread() == m_timerThread)
        work();
    else
        runOnAndWait(m_timerContext, work);
}

void EventTapEngine::drainTimerQueue()
{
    runOnTimerQueueAndWait([] {});
}

void EventTapEngine::applyTimer(std::optional<double> armTimer)
{
    std::optional<CancelToken> token;
    {
        std::lock_guard timerLock(m_timerMutex);
        if (m_doubleTapTimer)
            std::exchange(m_doubleTapTimer, std::nullopt)->cancel();
        if (!armTimer)
            return;
        token = CancelToken();
        m_doubleTapTimer = token;
    }
    const auto delay = std::chrono::milliseconds(std::llround(*armTimer * 1000.0));
    runDoubleTapTimer(delay, *token);
}

QCoro::Task<> EventTapEngine::runDoubleTapTimer(std::chrono::milliseconds delay, CancelToken token)
{
    const bool elapsed = co_await m_clock.sleep(delay, token);
    // A timer that raced its own cancellation stays quiet; the engine may be gone by then.
    if (!elapsed || token.isCancelled())
        co_return;
    doubleTapTimerFired(token);
}

void EventTapEngine::doubleTapTimerFired(const CancelToken& token)
{
    {
        std::lock_guard timerLock(m_timerMutex);
        if (!m_doubleTapTimer || !(*m_doubleTapTimer == token))
            return;
        m_doubleTapTimer.reset();
    }
    std::unique_lock lock(m_lock);
    step(HotkeyProcessor::Event::doubleTapTimeout, uptime(), lock);
}

void EventTapEngine::startHealthTimer()
{
    submitToTimerQueue([this] {
        CancelToken token;
        {
            std::lock_guard timerLock(m_timerMutex);
            if (m_healthTimer)
                return;
            m_healthTimer = token;
        }
        runHealthTimer(token);
    });
}

QCoro::Task<> EventTapEngine::runHealthTimer(CancelToken token)
{
    for (;;) {
        const bool elapsed
            = co_await m_clock.sleep(std::chrono::milliseconds(healthInterval), token);
        if (!elapsed || token.isCancelled())
            co_return;
        healthPoll();
    }
}

void EventTapEngine::healthPoll()
{
    {
        std::lock_guard startLock(m_startMutex);
        if (!m_tapExists || m_state.load() != State::running)
            return;
    }
    if (m_events.isEnabled())
        return;
    m_events.setEnabled(true);
    qCCritical(Log::hotkey()) << "EventTapEngine: health poll found tap disabled — re-enabled";
    emit tapRevived();
}

void EventTapEngine::cancelTimers()
{
    runOnTimerQueueAndWait([this] {
        std::lock_guard timerLock(m_timerMutex);
        if (m_doubleTapTimer)
            std::exchange(m_doubleTapTimer, std::nullopt)->cancel();
        if (m_healthTimer)
            std::exchange(m_healthTimer, std::nullopt)->cancel();
    });
}

} // namespace lumavert
