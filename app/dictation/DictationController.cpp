#include "app/dictation/DictationController.h"

#include "app/context/AccessibilityWaker.h"
#include "app/context/WindowNames.h"
#include "app/dictation/HudPill.h"
#include "app/dictation/LandingKeeper.h"
#include "app/dictation/LastDictation.h"
#include "app/dictation/LumavertPause.h"
#include "app/dictation/OnDeviceSpeech.h"
#include "app/dictation/PillActionTargets.h"
#include "app/dictation/PillTimers.h"
#include "app/news/InsightsModel.h"
#include "app/news/MeetingNewsServices.h"
#include "app/news/NewsHost.h"
#include "app/news/PillNews.h"
#include "app/pill/PillHUDController.h"
#include "app/pill/PillPresses.h"
#include "app/styles/ListeningSignal.h"
#include "app/ui/TalkKeyState.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/GeminiClient.h"
#include "core/finishing/DictationFinisher.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/input/EventTapEngine.h"
#include "core/input/PasteKeys.h"
#include "platform/Accessibility.h"
#include "platform/PowerState.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace lumavert {
namespace {

// The coordinator's state as the pill shows it while nothing else is on show.
DictationPill::State pillStateFor(const DictationState& state)
{
    switch (state.kind()) {
    case DictationState::Kind::warming:
        return DictationPill::State::recording;
    case DictationState::Kind::recording:
        return state.locked() ? DictationPill::State::handsFree : DictationPill::State::recording;
    case DictationState::Kind::finalizing:
    case DictationState::Kind::transcribing:
    case DictationState::Kind::inserting:
        return DictationPill::State::working;
    default:
        return DictationPill::State::idleDot;
    }
}

const QString grantAccessibility
    = QStringLiteral("Allow Lumavert under system settings → Accessibility to enable the talk key");
const QString addApiKey = QStringLiteral("Add your Gemini API key in Settings");

QString readyLine(HotkeyKey key)
{
    return TalkKeyState::shared().words(key).readyLine();
}

bool isResting(DictationPill::State state)
{
    return state == DictationPill::State::idleDot || state == DictationPill::State::hidden;
}

} // namespace

DictationController::DictationController(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
{
    Q_ASSERT_X(m_options.keyEvents && m_options.keys && m_options.makeNetworkMonitor
            && m_options.services.capture && m_options.services.transcription
            && m_options.services.insertion,
        "DictationController", "the composition root gives every service");
    if (m_options.soundCues)
        connect(
            this, &DictationController::earconPlayed, new EarconPlayer(this), &EarconPlayer::play);
    if (!m_options.pill) {
        m_pillHUD = std::make_unique<PillHUDController>(Workspace::current());
        auto pill = std::make_shared<HudPill>(
            *m_pillHUD, m_clock, [this] { return restingPillInputs(); });
        m_hudPill = pill.get();
        connect(
            pill.get(), &HudPill::statusItemChanged, this, &DictationController::statusItemChanged);
        m_options.pill = std::move(pill);
    }
    m_engine = std::make_unique<EventTapEngine>(HotkeyKey::fn, *m_options.keyEvents, m_clock);

    DictationCoordinator::Services services = m_options.services;
    services.clock = &m_clock;
    m_coordinator = std::make_unique<DictationCoordinator>(std::move(services));
    m_pillTimers = std::make_unique<PillTimers>(m_options.pill.get(), m_clock, *m_coordinator);

    // The backend outlives the controller; the connection goes with the controller.
    connect(PowerState::current().get(), &PowerState::aboutToSleep, this,
        &DictationController::handleSystemSleep);
}

DictationController::~DictationController()
{
    // The desktop's accessibility switch goes back as it was found.
    AccessibilityWaker::shared().releaseAll();
    m_dismissTask.cancel();
    if (m_engine)
        m_engine->stop();
    // A held notice's wait ends with the controller instead of outliving it.
    m_noticeTasks.cancel();
    // The reader is the process's; its following loop, over the context gatherer the root
    // made, is this controller's.
    if (m_options.focusedContext && m_options.windowNames)
        m_options.windowNames->stop();
}

void DictationController::start(bool openMainWindow)
{
    // The tap's thread only queues the intent; the coordinator takes it on the main thread.
    connect(this, &DictationController::intentArrived, this, &DictationController::handle,
        Qt::QueuedConnection);
    connect(m_engine.get(), &EventTapEngine::intentDetected, this,
        &DictationController::intentArrived, Qt::DirectConnection);
    // A turn later on the main thread, whichever thread the engine told it on.
    connect(m_engine.get(), &EventTapEngine::windowEscapePressed, this,
        &DictationController::windowEscapePressed, Qt::QueuedConnection);
    connect(
        m_engine.get(), &EventTapEngine::writingToolsGesture, this,
        [this] {
            if (!LumavertPause::shared().isPaused())
                emit writingToolsGesture();
        },
        Qt::QueuedConnection);
    // A tap that fails or comes back later (a portal session closed and made again) is said
    // as one that failed at start.
    connect(m_engine.get(), &EventTapEngine::stateChanged, this,
        &DictationController::followTapState, Qt::QueuedConnection);
    configureEngine();
    const SettingsStore settings;

    AccessibilityWaker::shared().restoreUnfinished();
    bind();
    emit started();
    observeNotifications();
    if (m_options.pill) {
        m_options.pill->setShowsTranscript(settings.pillShowsTranscript());
        showPill(DictationPill::State::idleDot, {});
        // The window a person launched the application for draws first.
        m_pillHeld = openMainWindow;
        if (!m_pillHeld)
            m_options.pill->present();
    }
    // First screen. The keyring is read only when onboarding could be due.
    if (!settings.hasCompletedOnboarding() && !apiKey()) {
        presentHeldPill();
        showOnboarding();
        explainNotReady();
        return;
    }
    if (accessibilityTrusted() && microphoneAuthorized()) {
        // The keyring's answer shows only in the tray and the held pill: the window a person
        // launched the application for draws without waiting for it.
        m_keyCheckHeld = openMainWindow;
        refreshReadiness();
        if (openMainWindow)
            openMain(MainSection::dictation);
        return;
    }
    presentHeldPill();
    showOnboarding();
    explainNotReady();
}

void DictationController::presentHeldPill()
{
    if (std::exchange(m_keyCheckHeld, false) && m_engineActive)
        tellKeyReadiness();
    if (std::exchange(m_pillHeld, false) && m_options.pill)
        m_options.pill->present();
}

void DictationController::configureEngine()
{
    const SettingsStore settings;
    m_engine->setKey(settings.hotkeyKey());
    m_engine->setDoubleTapLockEnabled(settings.doubleTapLock());
    m_engine->setTapToToggleEnabled(settings.tapToToggle());
    switch (settings.writingToolsTrigger()) {
    case WritingToolsTrigger::doubleTapRightOption:
        m_engine->setWritingToolsKey(HotkeyKey::rightOption);
        break;
    case WritingToolsTrigger::doubleTapRightCommand:
        m_engine->setWritingToolsKey(HotkeyKey::rightCommand);
        break;
    case WritingToolsTrigger::shortcutOnly:
        m_engine->setWritingToolsKey(std::nullopt);
        break;
    }
}

void DictationController::refreshReadiness()
{
    const bool running = m_engine->start();
    TalkKeyState::shared().setUnavailable(!running);
    TalkKeyState::shared().setPressOnly(!m_engine->tellsReleases());
    if (!running) {
        // The tap runs without any permission on X11: when accessibility is granted, the key
        // itself is what failed.
        publishReadiness(
            accessibilityTrusted() ? readyLine(SettingsStore().hotkeyKey()) : grantAccessibility,
            DictationPill::StatusItem::attention);
        return;
    }
    m_engineActive = true;
    if (!m_keyCheckHeld)
        tellKeyReadiness();
    emit talkKeyListening();
}

void DictationController::followTapState()
{
    TalkKeyState& key = TalkKeyState::shared();
    const bool wasUnavailable = key.unavailable();
    const TalkKeyKind wasKind = key.kind();
    const bool running = m_engine->state() == EventTapEngine::State::running;
    key.setUnavailable(!running);
    key.setKeyboardHeard(!running || m_engine->hearsKeyboard());
    key.setPressOnly(!m_engine->tellsReleases());
    if (key.unavailable() == wasUnavailable) {
        // Only the kind of key changed (a portal found to tell presses only): the line follows.
        if (key.kind() != wasKind && !key.unavailable() && apiKey())
            emit statusChanged(readyLine(SettingsStore().hotkeyKey()));
        return;
    }
    if (key.unavailable()) {
        publishReadiness(
            readyLine(SettingsStore().hotkeyKey()), DictationPill::StatusItem::attention);
        return;
    }
    m_engineActive = true;
    if (!m_keyCheckHeld)
        tellKeyReadiness();
}

void DictationController::tellKeyReadiness()
{
    if (apiKey()) {
        publishReadiness(readyLine(SettingsStore().hotkeyKey()), DictationPill::StatusItem::idle);
        emit talkKeyReady();
    } else {
        publishReadiness(addApiKey, DictationPill::StatusItem::attention);
    }
}

void DictationController::explainNotReady()
{
    const QString line = !accessibilityTrusted() ? grantAccessibility
        : !microphoneAuthorized()
        ? QStringLiteral("Allow microphone access in system settings to dictate")
        : addApiKey;
    publishReadiness(line, DictationPill::StatusItem::attention);
}

void DictationController::publishReadiness(
    const QString& line, DictationPill::StatusItem statusItem)
{
    emit statusChanged(line);
    if (m_options.pill)
        m_options.pill->setStatusItem(statusItem);
}

void DictationController::bind()
{
    connect(m_coordinator.get(), &DictationCoordinator::stateChanged, this,
        &DictationController::stateChanged);
    // Lands once the coordinator has let the dictation go.
    connect(m_coordinator.get(), &DictationCoordinator::landed, this,
        [this](const DictationLanding& landing) {
            postTo(this, [this, landing] {
                if (m_coordinator->state().isRunning())
                    return;
                land(landing);
                flushPendingNotice(1800);
            });
        });
    connect(m_coordinator.get(), &DictationCoordinator::askAnswered, this,
        [this](const QString& text, const QUuid&, const QString& folder) {
            emit askQuestionHeard(text, folder);
        });
    connect(m_coordinator.get(), &DictationCoordinator::micLevelChanged, this, [this] {
        if (m_options.pill)
            m_options.pill->setLevel(m_coordinator->micLevel());
        emit levelChanged(m_coordinator->micLevel());
    });
    connect(m_coordinator.get(), &DictationCoordinator::audioFlowingChanged, this, [this] {
        const bool flowing = m_coordinator->audioFlowing();
        if (!m_options.pill)
            return;
        m_options.pill->setAudioFlowing(flowing);
        if (flowing)
            m_pillTimers->audioFlowing();
    });
    // A turn later: a hint that comes with a change of state shows after the state's pill.
    connect(
        m_coordinator.get(), &DictationCoordinator::coachingHintChanged, this,
        [this] {
            if (const auto hint = m_coordinator->coachingHint())
                showHint(*hint);
        },
        Qt::QueuedConnection);
    connect(m_coordinator.get(), &DictationCoordinator::partialTranscriptChanged, this, [this] {
        const QString partial = m_coordinator->partialTranscript();
        // A correction on show is not wiped before it was seen.
        if (m_options.pill && (!partial.isEmpty() || !m_pillTimers->correctionHeld()))
            m_options.pill->setPartial(partial);
    });
    connect(m_coordinator.get(), &DictationCoordinator::isAgentChanged, this, [this] {
        if (m_options.pill)
            m_options.pill->setAgent(m_coordinator->isAgent());
    });
    connect(m_coordinator.get(), &DictationCoordinator::finishingLabelChanged, this, [this] {
        if (m_options.pill)
            m_options.pill->setPhaseLabel(m_coordinator->finishingLabel());
    });
    connect(m_coordinator.get(), &DictationCoordinator::correctedTranscriptChanged,
        m_pillTimers.get(), &PillTimers::showCorrection);
}

void DictationController::showHint(const QString& hint)
{
    showPill(DictationPill::State::notice, hint);
    scheduleDismiss(hintSeconds);
    m_hintUntilMs = m_clock.monotonicMs() + qint64(hintSeconds * 1000);
}

void DictationController::stateChanged()
{
    const DictationState state = m_coordinator->state();
    if (state == m_previousState)
        return;
    const DictationState previous = std::exchange(m_previousState, state);
    using Kind = DictationState::Kind;
    const auto statusItem = [this](DictationPill::StatusItem item) {
        if (m_options.pill)
            m_options.pill->setStatusItem(item);
    };

    // A hint stays its time while the dictation it speaks of goes on; a new dictation or an
    // ending replaces it.
    const bool hintHeld = m_hintUntilMs && m_clock.monotonicMs() < *m_hintUntilMs
        && state.isRunning() && state.kind() != Kind::warming;
    if (!hintHeld) {
        m_hintUntilMs.reset();
        m_dismissTask.cancel();
    }
    const auto show = [this, hintHeld](DictationPill::State shown) {
        if (!hintHeld)
            showPill(shown, {});
    };
    m_engine->setExternalSessionActive(state.kind() == Kind::recording
        || state.kind() == Kind::finalizing || state.kind() == Kind::transcribing);
    // The stop cue marks the end of the captured audio, after the key-up tail.
    if (previous.kind() == Kind::finalizing && state.kind() != Kind::finalizing
        && state.kind() != Kind::cancelled)
        play(Earcon::stop);

    // Practice sheets show that the key is heard.
    ListeningSignal::shared().setLive(
        state.kind() == Kind::warming || state.kind() == Kind::recording);

    switch (state.kind()) {
    case Kind::warming:
        m_sessionStartedAt = m_clock.monotonicMs();
        m_pillTimers->clearCorrection();
        play(Earcon::start);
        m_pillTimers->watchMicWake();
        showPill(DictationPill::State::recording, {});
        m_pillTimers->startElapsed(*m_sessionStartedAt);
        statusItem(DictationPill::StatusItem::recording);
        break;
    case Kind::recording:
        if (previous.kind() == Kind::recording && !previous.locked() && state.locked())
            play(Earcon::lock);
        show(pillStateFor(state));
        statusItem(DictationPill::StatusItem::recording);
        break;
    case Kind::finalizing:
        m_pillTimers->stopElapsed();
        m_pillTimers->startSlow();
        show(DictationPill::State::working);
        statusItem(DictationPill::StatusItem::working);
        break;
    case Kind::transcribing:
    case Kind::inserting:
        show(DictationPill::State::working);
        statusItem(DictationPill::StatusItem::working);
        break;
    case Kind::done:
        m_pillTimers->stopElapsed();
        m_pillTimers->stopSlow();
        statusItem(DictationPill::StatusItem::idle);
        break;
    case Kind::failed:
        flushPendingNotice(1800);
        m_pillTimers->stopElapsed();
        m_pillTimers->stopSlow();
        showFailure(*state.failure());
        break;
    case Kind::idle:
        flushPendingNotice(1800);
        // After an ending the result, error or rest pill goes on its own time.
        if (!previous.isTerminal())
            showPill(DictationPill::State::idleDot, {});
        statusItem(DictationPill::StatusItem::idle);
        break;
    case Kind::cancelled:
        flushPendingNotice(1800);
        m_pillTimers->stopElapsed();
        m_pillTimers->stopSlow();
        statusItem(DictationPill::StatusItem::idle);
        // An accidental tap is cancelled silently.
        if (m_sessionStartedAt && m_clock.monotonicMs() - *m_sessionStartedAt > 500)
            play(Earcon::cancel);
        showPill(DictationPill::State::idleDot, {});
        break;
    }
}

void DictationController::flushPendingNotice(int delayMs)
{
    if (!m_pendingNotice)
        return;
    Notice held = *std::exchange(m_pendingNotice, std::nullopt);
    [](QPointer<DictationController> self, Clock& clock, CancelToken token, Notice notice,
        int waitMs) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(std::chrono::milliseconds(waitMs), token);
        if (!slept || token.isCancelled() || !self)
            co_return;
        if (self->m_coordinator->state().isRunning()) {
            // A new dictation began: the notice waits again, unless a newer one already does.
            if (!self->m_pendingNotice)
                self->m_pendingNotice = std::move(notice);
            co_return;
        }
        if (notice.sound)
            self->play(*notice.sound);
        self->showNotice(notice.text, notice.action, notice.seconds);
    }(QPointer(this), m_clock, m_noticeTasks, std::move(held), delayMs);
}

void DictationController::land(const DictationLanding& landing)
{
    const DictationOutcome outcome = landing.outcome;
    if (outcome == DictationOutcome::inserted) {
        FeatureChecklist().markDone(FeatureChecklist::Item::dictate);
        m_lastLanding = m_clock.now();
    }
    // The outcome's own cue, and the run of silent dictations.
    const SilenceReason reason = landing.silenceReason;
    if (outcome == DictationOutcome::silent && reason != SilenceReason::nothingSaid) {
        ++m_consecutiveSilentSessions;
    } else {
        m_consecutiveSilentSessions = 0;
        if (outcome == DictationOutcome::copiedToClipboard)
            play(Earcon::success);
        else if (outcome == DictationOutcome::editFailed)
            play(Earcon::error);
        else if (outcome == DictationOutcome::inserted && !landing.answered)
            play(Earcon::success);
    }

    LandingText::Facts facts;
    facts.landing = landing;
    // The text waits for the application the user went to.
    if (outcome == DictationOutcome::awaitingChip)
        facts.landing.pasteKeys = PasteKeys::ofFront(
            m_options.workspace ? *m_options.workspace : *Workspace::current());
    facts.canUndo = m_landingKeeper && m_landingKeeper->keep(landing);
    facts.microphoneAuthorized = microphoneAuthorized();
    facts.consecutiveSilentSessions = m_consecutiveSilentSessions;
    facts.noticeWaiting = m_pendingNotice.has_value();
    if (m_options.services.agent) {
        const AgentLandingFacts agent = m_options.services.agent->takeLandingFacts();
        facts.replacedDraft = agent.replacedDraft;
        facts.screenReminder = agent.screenReminder;
        facts.formNotice = agent.formNotice;
    }
    const LandingText::Pill pill = LandingText::landing(facts);

    if (pill.attention && m_options.pill)
        m_options.pill->setStatusItem(DictationPill::StatusItem::attention);
    switch (pill.kind) {
    case LandingText::Pill::Kind::message:
        showPill(DictationPill::State::notice, pill.text, pill.action);
        scheduleDismiss(pill.seconds);
        break;
    case LandingText::Pill::Kind::rest:
        showPill(DictationPill::State::idleDot, {});
        if (outcome == DictationOutcome::inserted)
            emit restedAfterInsert(m_clock.now());
        break;
    case LandingText::Pill::Kind::waitingNotice: {
        const Notice notice = *std::exchange(m_pendingNotice, std::nullopt);
        if (notice.sound)
            play(*notice.sound);
        showPill(DictationPill::State::notice, notice.text, notice.action);
        scheduleDismiss(notice.seconds);
        break;
    }
    }
}

void DictationController::showFailure(DictationFailure failure)
{
    const auto text = LandingText::failure(
        failure, apiKey().has_value(), SettingsStore().transcribeModelOverride().has_value());
    play(Earcon::error);
    showPill(DictationPill::State::error, text.text, text.action);
    if (m_options.pill)
        m_options.pill->setStatusItem(text.attention ? DictationPill::StatusItem::attention
                                                     : DictationPill::StatusItem::idle);
    scheduleDismiss(text.seconds);
    if (failure == DictationFailure::rateLimited)
        emit rateLimited();
}

void DictationController::showPill(
    DictationPill::State state, const QString& text, std::optional<PillAction> action)
{
    if (state == DictationPill::State::idleDot)
        state = restingPillState();
    m_pillState = state;
    if (!m_options.pill)
        return;
    // A press, a notice or a meeting before the main window has drawn: the pill shows it.
    if (!isResting(state) || m_meetingSince)
        presentHeldPill();
    if (state == DictationPill::State::idleDot && m_meetingSince) {
        m_options.pill->showMeeting(*m_meetingSince);
        return;
    }
    m_options.pill->show(state, text, action);
}

void DictationController::setMeetingSince(const std::optional<QDateTime>& since)
{
    if (since == m_meetingSince)
        return;
    m_meetingSince = since;
    // A notice, an error or a dictation on the pill stays; the rest follows at its end.
    if (isResting(m_pillState))
        showPill(DictationPill::State::idleDot, {});
}

void DictationController::setMeetingIslandSource(MeetingIslandSource* source)
{
    if (m_hudPill)
        m_hudPill->setMeetingIslandSource(source);
}

RestingPill::Inputs DictationController::restingPillInputs() const
{
    return RestingPill::current(
        meetingRecording(), MeetingNewsServices::current().card->content().has_value());
}

DictationPill::State DictationController::restingPillState() const
{
    return RestingPill::shownAtRest(meetingRecording()) ? DictationPill::State::idleDot
                                                        : DictationPill::State::hidden;
}

void DictationController::restPillAfterMeeting()
{
    if (isResting(m_pillState))
        showPill(DictationPill::State::idleDot, {});
}

void DictationController::scheduleDismiss(double seconds)
{
    m_dismissTask.cancel();
    m_dismissTask = CancelToken();
    [](QPointer<DictationController> self, Clock& clock, CancelToken token,
        double wait) -> QCoro::Task<void> {
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(qint64(wait * 1000)), token);
        if (!slept || token.isCancelled() || !self)
            co_return;
        // Back to what the dictation is doing, or to rest.
        self->m_hintUntilMs.reset();
        self->showPill(pillStateFor(self->m_coordinator->state()), {});
    }(QPointer(this), m_clock, m_dismissTask, seconds);
}

void DictationController::play(Earcon earcon)
{
    emit earconPlayed(earcon);
}

void DictationController::showNotice(
    const QString& text, std::optional<PillAction> action, double seconds)
{
    // Not over a running dictation's pill: the notice waits for its end.
    if (m_coordinator->state().isRunning()) {
        m_pendingNotice = Notice { text, seconds, std::nullopt, action };
        return;
    }
    showPill(DictationPill::State::notice, text, action);
    scheduleDismiss(seconds);
}

void DictationController::showNotice(const QString& text, std::optional<PillAction> action)
{
    showNotice(text, action, noticeSeconds(action));
}

double DictationController::noticeSeconds(std::optional<PillAction> action)
{
    if (!action)
        return 3;
    return std::max(7.0, *action == PillAction::undoEdit ? 10.0 : 3.0);
}

void DictationController::setWindowWantsEscape(bool wants)
{
    if (m_engine)
        m_engine->setWindowWantsEscape(wants);
}

void DictationController::queueNotice(
    const QString& text, double seconds, std::optional<Earcon> sound)
{
    parkNotice(Notice { text, seconds, sound });
}

void DictationController::parkNotice(Notice notice)
{
    if (m_coordinator->state().isRunning()) {
        m_pendingNotice = std::move(notice);
        return;
    }
    if (notice.sound)
        play(*notice.sound);
    showNotice(notice.text, notice.action, notice.seconds);
}

void DictationController::openMain(MainSection section)
{
    emit mainRequested(section);
}

void DictationController::openMain(MainSection section, InsightsPeriod sharing)
{
    // The period first, so the page opens on the period whose sheet it shows.
    InsightsModel::shared().shareFor(sharing);
    openMain(section);
}

void DictationController::openTranscribe()
{
    // The shell's Transcribe navigator opens the page.
    emit otherPillActionRequested(PillAction::openTranscribe);
}

void DictationController::newDraft()
{
    // The shell opens the new draft in the quick-draft panel.
}

void DictationController::showOnboarding()
{
    emit onboardingRequested();
}

bool DictationController::startHandsFree(SessionPurpose purpose)
{
    if (LumavertPause::shared().isPaused()) {
        showNotice(LumavertPause::shared().refusal(), std::nullopt, 2);
        return false;
    }
    // The talk key is one road among several: a tap that failed leaves the others open.
    if (!m_engineActive) {
        if (!apiKey() && !SettingsStore().hasCompletedOnboarding()) {
            showOnboarding();
            return false;
        }
        if (!accessibilityTrusted() || !microphoneAuthorized()) {
            showOnboarding();
            explainNotReady();
            return false;
        }
    }
    switch (purpose) {
    case SessionPurpose::dictation: {
        // Whether a dictation began, not whether the request was made.
        const bool began = m_coordinator->handle(HotkeyIntent::begin);
        if (began)
            m_coordinator->handle(HotkeyIntent::lockIn);
        return began;
    }
    case SessionPurpose::agent:
        return m_coordinator->beginAgentHandsFree();
    default:
        if (!m_coordinator->beginTranscriptOnly(purpose))
            return false;
        m_coordinator->handle(HotkeyIntent::lockIn);
        return true;
    }
}

void DictationController::handle(HotkeyIntent intent)
{
    // The release of a practice press (or the Escape or key that cut it short) was never meant
    // for the coordinator; once the press has ended, the grammar starts over.
    if (m_practicePress && intent != HotkeyIntent::begin) {
        if (intent == HotkeyIntent::markAgent)
            return;
        m_practicePress = false;
        m_engine->resetGrammar();
        configureEngine();
        emit onboardingTalkKeyHeld(false);
        return;
    }
    // Only a press can be held back; every other intent ends or changes what already runs.
    if (intent == HotkeyIntent::begin) {
        if (m_neighbours && m_neighbours->onboardingAtTalkKey()) {
            // The grammar keeps the press: resetting it here would swallow the release. Nor may
            // a tap wait out the second-tap window or lock, so its release comes at once.
            m_practicePress = true;
            m_engine->setDoubleTapLockEnabled(false);
            m_engine->setTapToToggleEnabled(false);
            emit onboardingTalkKeyHeld(true);
            return;
        }
        // A recording the key's grammar does not hold (the pill, a shortcut or a panel started
        // it) would otherwise turn every later press away: the press ends it, and its release
        // is nobody's.
        const DictationState::Kind running = m_coordinator->state().kind();
        if (running == DictationState::Kind::recording
            || running == DictationState::Kind::warming) {
            m_engine->resetGrammar();
            m_coordinator->handle(HotkeyIntent::finalize);
            return;
        }
        if (LumavertPause::shared().isPaused()) {
            m_engine->resetGrammar();
            showNotice(LumavertPause::shared().refusal(), std::nullopt, 2);
            return;
        }
        // The panel's spoken instruction belongs to this press: the grammar keeps it, so the
        // release ends it and only a double tap locks it.
        if (m_neighbours && m_neighbours->writingToolsTakeTalkKey())
            return;
    }
    const bool taken = m_coordinator->handle(intent);
    if (intent == HotkeyIntent::begin && !taken)
        m_engine->resetGrammar();
}

bool DictationController::isDictating() const
{
    return m_pillState == DictationPill::State::recording
        || m_pillState == DictationPill::State::handsFree
        || m_pillState == DictationPill::State::working || m_coordinator->state().isRunning();
}

UpdatePrompt::Activity DictationController::activity() const
{
    UpdatePrompt::Activity activity;
    activity.dictating = isDictating();
    activity.meetingRecording = meetingRecording();
    activity.lastLanding = m_lastLanding;
    return activity;
}

void DictationController::finalizeForTermination()
{
    if (m_coordinator->state().kind() != DictationState::Kind::recording)
        return;
    qCInfo(Log::session) << "terminating — finalizing active dictation";
    m_coordinator->handle(HotkeyIntent::finalize);
}

bool DictationController::isClosingRecording() const
{
    return m_coordinator->state().kind() == DictationState::Kind::finalizing;
}

void DictationController::deleteAllHistory()
{
    emit allHistoryDeletionRequested(m_coordinator->activeSessionFolder());
    m_coordinator->clearLastResult();
}

void DictationController::handleSystemSleep()
{
    if (m_coordinator->state().kind() != DictationState::Kind::recording)
        return;
    qCInfo(Log::session) << "system sleeping — finalizing active dictation";
    m_coordinator->handle(HotkeyIntent::finalize);
}

bool DictationController::accessibilityTrusted() const
{
    return m_options.accessibilityTrusted ? m_options.accessibilityTrusted() : true;
}

bool DictationController::microphoneAuthorized() const
{
    return m_options.microphoneAuthorized ? m_options.microphoneAuthorized() : true;
}

std::optional<SecretBytes> DictationController::apiKey() const
{
    return m_options.apiKey ? m_options.apiKey() : KeychainStore::apiKey();
}

void DictationController::observeNotifications()
{
    auto* presses = new PillPresses(this);
    connect(presses, &PillPresses::actionPressed, this, &DictationController::handlePillAction);
    connect(presses, &PillPresses::stopPressed, this,
        [this] { m_coordinator->handle(HotkeyIntent::finalize); });
    connect(presses, &PillPresses::dotPressed, this,
        [this] { startHandsFree(SessionPurpose::dictation); });
    connect(presses, &PillPresses::toolbarPressed, this,
        [this](RestingPill::ToolbarItem item) { handleToolbarItem(item); });
    // Every reaction runs on a later turn of the main loop, never inside the posting call.
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [self = QPointer(this)](const QVariant& object) {
            if (object.typeId() != QMetaType::QString)
                return;
            postTo(self, [self, key = object.toString()] {
                if (self)
                    self->settingChanged(key);
            });
        },
        this);
}

std::optional<QString> DictationController::lastTranscript() const
{
    return m_lastDictation ? m_lastDictation->lastTranscript() : std::nullopt;
}

void DictationController::pasteLast()
{
    if (m_lastDictation)
        m_lastDictation->pasteLast();
}

void DictationController::openPane(SystemSettingsPane::Pane pane)
{
    emit systemSettingsRequested(pane);
}

void DictationController::handlePillAction(PillAction action)
{
    // The button's offer or notice goes; the pill shows what the dictation is doing.
    showPill(pillStateFor(m_coordinator->state()), {});
    if (const auto target = pillActionTarget(action)) {
        if (target->pane)
            openPane(*target->pane);
        else if (target->settingsAnchor)
            emit settingsRequested(*target->settingsAnchor);
        else if (target->sharing)
            openMain(*target->section, *target->sharing);
        else
            openMain(*target->section);
        return;
    }
    switch (action) {
    case PillAction::undoEdit:
    case PillAction::useWhatISaid:
    case PillAction::undoFill:
        emit undoRequested(action);
        return;
    case PillAction::startMeetingNotes:
        emit meetingNotesRequested(true);
        return;
    case PillAction::stopMeetingNotes:
        emit meetingNotesRequested(false);
        restPillAfterMeeting();
        return;
    case PillAction::notNow:
    case PillAction::muteSuggestedApp:
        emit otherPillActionRequested(action);
        restPillAfterMeeting();
        return;
    case PillAction::openTranscribe:
        openTranscribe();
        return;
    case PillAction::undoLearn: {
        if (m_lastLearnedWords.isEmpty())
            return;
        emit wordsTakenBack(m_lastLearnedWords);
        showNotice(QStringLiteral("Removed ") + LandingText::quotedWordList(m_lastLearnedWords)
                + QStringLiteral(" from Words"),
            std::nullopt, 2.5);
        m_lastLearnedWords.clear();
        return;
    }
    case PillAction::openWeeklyReport:
        InsightsModel::shared().openWeeklyReport();
        return;
    case PillAction::openMeetingNotes:
        emit meetingNotepadRequested();
        return;
    // The answer to a link's offer: the shell, which made the offer, takes it.
    case PillAction::startHandsFree:
    // The openings above.
    default:
        return;
    }
}

void DictationController::handleToolbarItem(std::optional<RestingPill::ToolbarItem> item)
{
    if (!item)
        return;
    switch (*item) {
    case RestingPill::ToolbarItem::dictate:
        startHandsFree(SessionPurpose::dictation);
        return;
    case RestingPill::ToolbarItem::writing:
        emit writingToolsToggleRequested();
        return;
    case RestingPill::ToolbarItem::meeting: {
        const bool recording = meetingRecording();
        emit meetingNotesRequested(!recording);
        if (recording)
            restPillAfterMeeting();
        return;
    }
    case RestingPill::ToolbarItem::ask:
        emit askVoiceQuestionRequested();
        return;
    }
}

void DictationController::showLearnedWords(const QStringList& words)
{
    // Not over a running dictation: the notice waits for its end.
    if (m_coordinator->state().isRunning()) {
        m_lastLearnedWords = words;
        parkNotice({ PillNews::learnedWordsText(words), noticeSeconds(PillAction::undoLearn),
            std::nullopt, PillAction::undoLearn });
        return;
    }
    emit learnedWordsToShow(words);
}

void DictationController::settingChanged(const std::optional<QString>& key)
{
    if (!key)
        return;
    const SettingsStore settings;
    if (*key == QLatin1String("showIdleIndicator")) {
        if (isResting(m_pillState))
            showPill(DictationPill::State::idleDot, {});
    } else if (*key == QLatin1String("pillShowsTranscript")) {
        if (m_options.pill)
            m_options.pill->setShowsTranscript(settings.pillShowsTranscript());
    } else if (*key == QLatin1String("hotkeyKey") || *key == QLatin1String("doubleTapLock")
        || *key == QLatin1String("tapToToggle") || *key == QLatin1String("writingToolsTrigger")) {
        configureEngine();
        if (m_engineActive && apiKey())
            emit statusChanged(readyLine(settings.hotkeyKey()));
    } else if (*key == QLatin1String("accessibility")) {
        if (!m_engineActive)
            refreshReadiness();
    } else if (*key == QLatin1String("apiKey")) {
        if (!apiKey()) {
            emit statusChanged(addApiKey);
            if (m_options.pill)
                m_options.pill->setStatusItem(DictationPill::StatusItem::attention);
        } else {
            refreshReadiness();
        }
    }
}

// News in the quiet pill: the weekly report, celebrations, learned words, meeting prompts.
NewsHost DictationController::newsHost()
{
    QPointer<DictationController> self(this);
    NewsHost host;
    host.coordinatorState
        = [self] { return self ? self->m_coordinator->state() : DictationState(); };
    host.noticeWaiting = [self] { return self && self->m_pendingNotice.has_value(); };
    host.pillState = [self] { return self ? self->m_pillState : DictationPill::State::idleDot; };
    return host;
}

void DictationController::showCelebration(
    const QString& text, const QString& symbol, std::optional<PillAction> action)
{
    m_pillState = DictationPill::State::celebration;
    presentHeldPill();
    if (m_options.pill)
        m_options.pill->showCelebration(text, symbol, action);
}

void DictationController::holdNotice(const QString& text, double seconds)
{
    m_pendingNotice = Notice { text, seconds, std::nullopt };
}

} // namespace lumavert
