#include "app/dictation/DictationController.h"

#include "app/dictation/DraftAwareInserter.h"
#include "app/dictation/FocusedContext.h"
#include "app/dictation/HudPill.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/pill/PillHUDController.h"
#include "app/pill/qml/PillContent.h"
#include "app/shell/LumavertPause.h"
#include "app/shell/LumavertPauseControl.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/Updater.h"
#include "app/shell/WarmEnginePool.h"
#include "app/shell/WindowHost.h"
#include "core/base/Log.h"
#include "core/cloud/GeminiClient.h"
#include "core/cloud/GeminiLimit.h"
#include "core/cloud/GeminiTranscriptionService.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecoveryScanner.h"
#include "core/history/RetentionPolicy.h"
#include "core/history/RetryQueue.h"
#include "core/history/SessionMeta.h"
#include "core/input/EventTapEngine.h"
#include "core/input/InsertionCoordinator.h"
#include "platform/Accessibility.h"
#include "platform/Pasteboard.h"
#include "platform/PowerState.h"
#include "platform/Workspace.h"
#include "platform/linux/QtNetworkMonitor.h"
#include "platform/linux/X11KeyEvents.h"
#include "platform/linux/XTestKeySynthesizer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QtConcurrent>

namespace lumavert {
namespace {

// The microphone side: every dictation takes the pool's warm engine.
class WarmCapture final : public DictationCapture
{
public:
    explicit WarmCapture(WarmEnginePool& pool)
        : m_pool(&pool)
    {
    }
    std::shared_ptr<AudioCapturing> makeEngine() override
    {
        return m_pool ? m_pool->take() : nullptr;
    }

private:
    QPointer<WarmEnginePool> m_pool;
};

// The upload of the recording on the user's own key. Requests made for the account fail as
// signed out until the account's route exists.
class OwnKeyTranscription final : public DictationTranscription
{
public:
    explicit OwnKeyTranscription(std::shared_ptr<TranscriptionServicing> upload)
        : m_upload(std::move(upload))
    {
    }
    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override
    {
        return m_upload->transcribe(audioPath, durationSeconds, context, scope, cancel);
    }

private:
    std::shared_ptr<TranscriptionServicing> m_upload;
};

std::unique_ptr<NetworkMonitor> systemNetworkMonitor()
{
    return std::make_unique<QtNetworkMonitor>();
}

bool isRunning(const DictationState& state)
{
    switch (state.kind()) {
    case DictationState::Kind::warming:
    case DictationState::Kind::recording:
    case DictationState::Kind::finalizing:
    case DictationState::Kind::transcribing:
    case DictationState::Kind::inserting:
        return true;
    default:
        return false;
    }
}

} // namespace

DictationController::DictationController(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
{
    if (!m_options.makeNetworkMonitor)
        m_options.makeNetworkMonitor = systemNetworkMonitor;

    m_warmEngines = std::make_unique<WarmEnginePool>(
        WarmEnginePool::Dependencies { {}, [this] { return microphoneAuthorized(); } });
    if (!m_options.playEarcon) {
        m_earcons = new EarconPlayer(this);
        m_options.playEarcon = [earcons = QPointer(m_earcons)](Earcon earcon) {
            if (earcons)
                earcons->play(earcon);
        };
    }
    if (!m_options.pill) {
        m_pillHUD = std::make_unique<PillHUDController>(Workspace::current());
        m_pillHUD->setContentFactory(
            [](PillWindow& window, PillModel& model) { PillContent::fill(window, model); });
        m_options.pill
            = std::make_shared<HudPill>(*m_pillHUD, [this](DictationPill::StatusItem item) {
                  if (onStatusItem)
                      onStatusItem(item);
              });
    }
    m_keyEvents = m_options.keyEvents ? m_options.keyEvents : std::make_shared<X11KeyEvents>();
    m_engine = std::make_unique<EventTapEngine>(HotkeyKey::fn, *m_keyEvents, m_clock);

    KeychainStore::migrateDevKeyFile();
    DictationCoordinator::Services services = m_options.services;
    if (!services.transcription) {
        m_gemini = std::make_unique<GeminiClient>([this] { return apiKey(); }, m_clock);
        m_gemini->watchNetwork(m_options.makeNetworkMonitor());
        services.transcription = std::make_shared<OwnKeyTranscription>(
            std::make_shared<GeminiTranscriptionService>(m_gemini.get(), m_clock));
    }
    m_transcription = services.transcription;

    auto store = HistoryStore::open(m_options.historyPath.value_or(
        QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("history.sqlite"))));
    if (store)
        m_historyStore = *store;

    if (!services.capture)
        services.capture = std::make_shared<WarmCapture>(*m_warmEngines);
    if (!services.context)
        services.context
            = std::make_shared<FocusedContext>(Accessibility::current(), Workspace::current());
    if (!services.insertion) {
        InsertionCoordinator::Services insertion;
        insertion.accessibility = Accessibility::current();
        insertion.workspace = Workspace::current();
        insertion.pasteboard = Pasteboard::current();
        insertion.keys = std::make_shared<XTestKeySynthesizer>();
        insertion.clock = &m_clock;
        services.insertion = std::make_shared<DraftAwareInserter>(
            std::make_shared<InsertionCoordinator>(std::move(insertion)));
    }
    services.clock = &m_clock;
    m_coordinator = std::make_unique<DictationCoordinator>(std::move(services));

    // The backend outlives the controller, so its listener must not.
    PowerState::current()->addSleepListener([self = QPointer(this)] {
        if (self)
            self->handleSystemSleep();
    });
}

DictationController::DictationController()
    : DictationController(Options {})
{
}

DictationController::~DictationController()
{
    m_dismissTask.cancel();
    m_rateLimitDrain.cancel();
    if (m_engine)
        m_engine->stop();
}

void DictationController::start(bool openMainWindow)
{
    // The tap's thread only queues the intent; the coordinator takes it on the main thread.
    connect(this, &DictationController::intentArrived, this, &DictationController::handle,
        Qt::QueuedConnection);
    QPointer<DictationController> self(this);
    m_engine->onIntent = [self](HotkeyIntent intent) {
        if (self)
            emit self->intentArrived(intent);
    };
    m_engine->onWindowEscape = [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self->onWindowEscape)
                    self->onWindowEscape();
            },
            Qt::QueuedConnection);
    };
    m_engine->onWritingToolsGesture = [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (!LumavertPause::shared().isPaused() && self->onWritingToolsGesture)
                    self->onWritingToolsGesture();
            },
            Qt::QueuedConnection);
    };
    configureEngine();
    const SettingsStore settings;

    NotificationCenter::defaultCenter().observe(
        geminiLimitReached(),
        [self](const QVariant& object) {
            const auto limit = object.toMap().value(QStringLiteral("limit")).value<GeminiLimit>();
            QMetaObject::invokeMethod(
                self, [self, limit] { self->m_lastRetryAfter = limit.retryAfter; },
                Qt::QueuedConnection);
        },
        this);

    bind();
    wireHistory();

    // First screen.
    if (!apiKey() && !settings.hasCompletedOnboarding()) {
        showOnboarding();
        explainNotReady();
        return;
    }
    if (accessibilityTrusted() && microphoneAuthorized()) {
        refreshReadiness();
        if (openMainWindow)
            openMain(MainSection::dictation);
        return;
    }
    showOnboarding();
    explainNotReady();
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
    m_engineActive = m_engine->start();
    if (m_engineActive) {
        m_warmEngines->prewarm();
        if (onStatusChange)
            onStatusChange(QStringLiteral("Ready"));
    } else {
        explainNotReady();
    }
}

void DictationController::explainNotReady()
{
    if (!onStatusChange)
        return;
    if (!accessibilityTrusted())
        onStatusChange(QStringLiteral(
            "Allow Lumavert under system settings → Accessibility to enable the talk key"));
    else if (!apiKey())
        onStatusChange(QStringLiteral("Add your Gemini key to start"));
    else
        onStatusChange(QStringLiteral("The talk key isn't available"));
}

void DictationController::bind()
{
    connect(m_coordinator.get(), &DictationCoordinator::stateChanged, this,
        &DictationController::stateChanged);
    connect(m_coordinator.get(), &DictationCoordinator::micLevelChanged, this, [this] {
        if (m_onboarding)
            m_onboarding->model().setMicLevel(m_coordinator->micLevel());
        if (onLevel)
            onLevel(m_coordinator->micLevel());
    });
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

    m_dismissTask.cancel();
    m_engine->setExternalSessionActive(state.kind() == Kind::recording
        || state.kind() == Kind::finalizing || state.kind() == Kind::transcribing);
    // The stop cue marks the end of the captured audio, after the key-up tail.
    if (previous.kind() == Kind::finalizing && state.kind() != Kind::finalizing
        && state.kind() != Kind::cancelled)
        play(Earcon::stop);

    switch (state.kind()) {
    case Kind::warming:
        m_sessionStartedAt = m_clock.monotonicMs();
        play(Earcon::start);
        showPill(DictationPill::State::recording, {});
        statusItem(DictationPill::StatusItem::recording);
        break;
    case Kind::recording:
        if (previous.kind() == Kind::recording && !previous.locked() && state.locked())
            play(Earcon::lock);
        showPill(DictationPill::State::recording, {});
        statusItem(DictationPill::StatusItem::recording);
        break;
    case Kind::finalizing:
    case Kind::transcribing:
    case Kind::inserting:
        showPill(DictationPill::State::working, {});
        statusItem(DictationPill::StatusItem::working);
        break;
    case Kind::done:
        statusItem(DictationPill::StatusItem::idle);
        land(*state.outcome());
        flushPendingNotice(1800);
        break;
    case Kind::failed:
        flushPendingNotice(1800);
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
    Notice notice = *std::exchange(m_pendingNotice, std::nullopt);
    QPointer<DictationController> self(this);
    [](QPointer<DictationController> self, Clock& clock, Notice notice,
        int delayMs) -> QCoro::Task<void> {
        co_await clock.sleep(std::chrono::milliseconds(delayMs));
        if (!self)
            co_return;
        if (isRunning(self->m_coordinator->state())) {
            // A new dictation began: the notice waits again, unless a newer one already does.
            if (!self->m_pendingNotice)
                self->m_pendingNotice = std::move(notice);
            co_return;
        }
        if (notice.sound)
            self->play(*notice.sound);
        self->showNotice(notice.text, std::nullopt, notice.seconds);
    }(self, m_clock, std::move(notice), delayMs);
}

void DictationController::land(DictationOutcome outcome)
{
    // The outcome's own cue, and the run of silent dictations.
    const SilenceReason reason = m_coordinator->lastSilenceReason();
    if (outcome == DictationOutcome::silent && reason != SilenceReason::nothingSaid) {
        ++m_consecutiveSilentSessions;
    } else {
        m_consecutiveSilentSessions = 0;
        if (outcome == DictationOutcome::copiedToClipboard)
            play(Earcon::success);
        else if (outcome == DictationOutcome::editFailed)
            play(Earcon::error);
        else if (outcome == DictationOutcome::inserted && !m_coordinator->lastWasAsk())
            play(Earcon::success);
    }

    LandingText::Facts facts;
    facts.outcome = outcome;
    facts.microphoneAuthorized = microphoneAuthorized();
    facts.silenceReason = reason;
    facts.consecutiveSilentSessions = m_consecutiveSilentSessions;
    facts.wasAsk = m_coordinator->lastWasAsk();
    facts.wasReply = m_coordinator->lastWasReply();
    facts.wasVoiceEdit = m_coordinator->lastWasVoiceEdit();
    facts.voiceEditMessage = m_coordinator->lastVoiceEditMessage();
    facts.insertNote = m_coordinator->lastInsertNote();
    facts.finish = m_coordinator->lastFinish();
    facts.translatedTo = m_coordinator->lastTranslatedTo();
    facts.noticeWaiting = m_pendingNotice.has_value();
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
        break;
    case LandingText::Pill::Kind::waitingNotice: {
        const Notice notice = *std::exchange(m_pendingNotice, std::nullopt);
        if (notice.sound)
            play(*notice.sound);
        showPill(DictationPill::State::notice, notice.text);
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
        drainAfterRateLimit();
}

void DictationController::drainAfterRateLimit()
{
    if (!m_retryQueue)
        return;
    // One drain once the limit's wait is over; a later limit replaces the wait.
    m_rateLimitDrain.cancel();
    m_rateLimitDrain = CancelToken();
    const double seconds = m_lastRetryAfter.value_or(rateLimitRetrySeconds);
    QPointer<DictationController> self(this);
    [](QPointer<DictationController> self, Clock& clock, CancelToken token,
        double seconds) -> QCoro::Task<void> {
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(qint64(seconds * 1000)), token);
        if (!slept || token.isCancelled() || !self || !self->m_retryQueue)
            co_return;
        qCInfo(Log::history) << "RetryQueue: rate limit over — draining";
        self->m_retryQueue->drainNow();
    }(self, m_clock, m_rateLimitDrain, seconds);
}

void DictationController::showPill(
    DictationPill::State state, const QString& text, std::optional<PillAction> action)
{
    if (m_options.pill)
        m_options.pill->show(state, text, action);
}

void DictationController::scheduleDismiss(double seconds)
{
    m_dismissTask.cancel();
    m_dismissTask = CancelToken();
    QPointer<DictationController> self(this);
    [](QPointer<DictationController> self, Clock& clock, CancelToken token,
        double seconds) -> QCoro::Task<void> {
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(qint64(seconds * 1000)), token);
        if (!slept || token.isCancelled() || !self)
            co_return;
        if (!isRunning(self->m_coordinator->state()))
            self->showPill(DictationPill::State::idleDot, {});
    }(self, m_clock, m_dismissTask, seconds);
}

void DictationController::play(Earcon earcon)
{
    if (m_options.playEarcon)
        m_options.playEarcon(earcon);
}

void DictationController::showNotice(
    const QString& text, std::optional<PillAction> action, double seconds)
{
    showPill(DictationPill::State::notice, text, action);
    scheduleDismiss(seconds);
}

void DictationController::parkNotice(Notice notice)
{
    if (isRunning(m_coordinator->state())) {
        m_pendingNotice = std::move(notice);
        return;
    }
    if (notice.sound)
        play(*notice.sound);
    showNotice(notice.text, std::nullopt, notice.seconds);
}

void DictationController::wireHistory()
{
    if (!m_historyStore) {
        qCCritical(Log::history) << "HistoryStore unavailable — history features disabled";
        return;
    }
    const std::shared_ptr<HistoryStore> store = m_historyStore;
    connect(m_coordinator.get(), &DictationCoordinator::sessionDiscarded, this,
        [store](const QUuid& id) {
            store->deleteRecord(id.toString(QUuid::WithoutBraces).toUpper(), false);
        });
    connect(m_coordinator.get(), &DictationCoordinator::sessionUpdated, this,
        [store](const SessionMeta& meta, const QString& folder) {
            store->upsert(meta, folder);
            if (SettingsStore().audioRetentionDays() >= 0)
                return;
            if (meta.rawTranscript || meta.status == SessionMeta::Status::silent) {
                QFile::remove(QDir(folder).filePath(QStringLiteral("audio.caf")));
                QFile::remove(QDir(folder).filePath(QStringLiteral("audio.flac")));
            }
        });

    QPointer<DictationController> self(this);
    m_recoveryScanner = std::make_unique<RecoveryScanner>(store, m_transcription, m_clock);
    m_recoveryScanner->onRecovered = [self](const QString& text) {
        if (self)
            self->parkNotice({ text, 4, Earcon::success });
    };
    m_retryQueue
        = std::make_unique<RetryQueue>(store, m_transcription, m_options.makeNetworkMonitor());
    m_retryQueue->onDrained = [self](int count) {
        if (self)
            self->parkNotice({ LandingText::queueReady(count), 4, Earcon::success });
    };
    m_retryQueue->onDrainBlocked = [self](const TranscriptionError& error) {
        if (self)
            self->parkNotice({ LandingText::drainBlocked(error), 5, std::nullopt });
    };

    [](QPointer<DictationController> self) -> QCoro::Task<void> {
        co_await self->m_recoveryScanner->scan();
        if (!self)
            co_return;
        self->m_retryQueue->start();
        const QString recordings
            = QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("recordings"));
        const qint64 days = SettingsStore().audioRetentionDays();
        (void)QtConcurrent::run([recordings, days, now = self->m_clock.now()] {
            RetentionPolicy { int(days) }.purge(recordings, now);
        });
    }(self);
}

void DictationController::openMain(MainSection section)
{
    if (onOpenMain) {
        onOpenMain(section);
        return;
    }
    if (!m_mainWindow) {
        m_windows = std::make_unique<WindowHost>();
        m_pauseControl = std::make_unique<LumavertPauseControl>(LumavertPause::shared(), m_clock);
        m_mainWindow = std::make_unique<MainWindowController>(*m_windows, m_pauseControl.get());
        MainWindowController* window = m_mainWindow.get();
        m_mainWindow->model().setActions({ .openSettings = {},
            .showSetup = [this] { showOnboarding(); },
            .openUpdate = {},
            .show = [window] { window->show(window->model().selection()); } });
        const auto showUpdate = [this] {
            m_mainWindow->model().setUpdateReady(Updater::shared().ready().has_value());
        };
        connect(&Updater::shared(), &Updater::readyChanged, this, showUpdate);
        showUpdate();
    }
    m_mainWindow->show(section);
}

void DictationController::openSettings(const std::optional<QString>& anchor)
{
    // The settings live in the main window until they have one of their own.
    qCInfo(Log::session).noquote() << "settings:" << Log::priv(anchor.value_or(QString()));
    openMain(m_mainWindow ? m_mainWindow->model().selection() : MainSection::dictation);
}

void DictationController::openTranscribe()
{
    qCInfo(Log::session) << "transcribe page not built yet";
}

void DictationController::newDraft()
{
    qCInfo(Log::session) << "drafts not built yet";
}

void DictationController::showOnboarding()
{
    if (onShowOnboarding) {
        onShowOnboarding();
        return;
    }
    if (!m_onboarding) {
        OnboardingModel::Services services;
        QPointer<DictationController> self(this);
        // Finished: the key and permissions are in place, so the talk key can listen now.
        services.onFinished = [self] {
            if (self)
                self->refreshReadiness();
        };
        // The talk-key and try-it steps need the key tap before onboarding is finished.
        services.onKeyStored = [self] {
            if (self && !self->engineActive())
                self->refreshReadiness();
        };
        m_onboarding = std::make_unique<OnboardingWindowController>(std::move(services), [] {});
        if (!onboardingAtTalkKey)
            onboardingAtTalkKey = [this] { return onboardingShowsTalkKey(); };
    }
    m_onboarding->show();
}

bool DictationController::onboardingShowsTalkKey() const
{
    return m_onboarding && m_onboarding->window() && m_onboarding->window()->isVisible()
        && m_onboarding->model().step() == OnboardingStep::talkKey;
}

bool DictationController::startHandsFree(SessionPurpose purpose)
{
    if (LumavertPause::shared().isPaused()) {
        showNotice(LumavertPause::shared().label() + QStringLiteral(" — resume from the menu bar"),
            std::nullopt, 2);
        return false;
    }
    if (m_engineActive) {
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
    if (!apiKey() && !SettingsStore().hasCompletedOnboarding()) {
        showOnboarding();
        return false;
    }
    if (accessibilityTrusted() && microphoneAuthorized()) {
        QApplication::beep();
        return false;
    }
    showOnboarding();
    explainNotReady();
    return false;
}

void DictationController::handle(HotkeyIntent intent)
{
    if (intent != HotkeyIntent::begin && m_onboarding)
        m_onboarding->model().setTalkKeyHeld(false);
    // Only a press can be held back; every other intent ends or changes what already runs.
    if (intent == HotkeyIntent::begin) {
        if (onboardingAtTalkKey && onboardingAtTalkKey()) {
            if (m_onboarding)
                m_onboarding->model().setTalkKeyHeld(true);
            m_engine->resetGrammar();
            return;
        }
        if (LumavertPause::shared().isPaused()) {
            m_engine->resetGrammar();
            showNotice(
                LumavertPause::shared().label() + QStringLiteral(" — resume from the menu bar"),
                std::nullopt, 2);
            return;
        }
        if (writingToolsTakeTalkKey && writingToolsTakeTalkKey()) {
            m_engine->resetGrammar();
            return;
        }
    }
    const bool taken = m_coordinator->handle(intent);
    if (intent == HotkeyIntent::begin && !taken)
        m_engine->resetGrammar();
}

void DictationController::importFiles(const QStringList& files, bool)
{
    qCInfo(Log::session).noquote() << "import queue not built yet:" << files.size() << "files";
}

bool DictationController::isDictating() const
{
    return isRunning(m_coordinator->state());
}

void DictationController::finalizeForTermination()
{
    if (m_coordinator->state().kind() != DictationState::Kind::recording)
        return;
    qCInfo(Log::session) << "terminating — finalizing active dictation";
    m_coordinator->handle(HotkeyIntent::finalize);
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

std::optional<QString> DictationController::apiKey() const
{
    return m_options.apiKey ? m_options.apiKey() : KeychainStore::apiKey();
}

} // namespace lumavert
