#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/dictation/DictationStateMachine.h"
#include "core/dictation/StoredDictationSettings.h"
#include "core/foundation/FlowTrace.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

namespace lumavert {

DictationCoordinator::DictationCoordinator(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_ownSwitchHintUntil(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
}

DictationCoordinator::~DictationCoordinator()
{
    m_capWarnTask.cancel();
    m_capStopTask.cancel();
    if (m_run && m_run->inFlight)
        m_run->inFlight->cancel();
    if (m_run && m_run->live)
        m_run->live->setPartialHandler({});
}

Clock& DictationCoordinator::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::system();
}

DictationSettings& DictationCoordinator::settings() const
{
    static StoredDictationSettings stored;
    return m_services.settings ? *m_services.settings : stored;
}

QDateTime DictationCoordinator::now() const
{
    return clock().now();
}

void DictationCoordinator::post(std::function<void(DictationCoordinator&)> work)
{
    QPointer<DictationCoordinator> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, work = std::move(work)] {
            if (self)
                work(*self);
        },
        Qt::QueuedConnection);
}

bool DictationCoordinator::isCurrent(const QUuid& sessionID) const
{
    return m_run && m_run->record.id == sessionID;
}

std::optional<SessionPurpose> DictationCoordinator::currentPurpose() const
{
    if (!m_run)
        return std::nullopt;
    return m_run->record.context.purpose;
}

std::optional<QString> DictationCoordinator::activeSessionFolder() const
{
    if (!m_run)
        return std::nullopt;
    return m_run->record.folder;
}

// Observed properties ---------------------------------------------------------------------------

void DictationCoordinator::setState(const DictationState& state)
{
    m_state = state;
    const auto kind = state.kind();
    if (m_isAgent && (kind == DictationState::Kind::idle || state.isTerminal())) {
        setIsAgent(false);
        emit agentEnded();
    }
    if (kind == DictationState::Kind::idle && m_pendingHandBack) {
        const SessionPurpose purpose = *std::exchange(m_pendingHandBack, std::nullopt);
        if (purpose == SessionPurpose::instruction)
            emit instructionAnswered(std::nullopt);
        else if (purpose == SessionPurpose::reply)
            emit replyAnswered(std::nullopt);
    }
    emit stateChanged();
}

void DictationCoordinator::setSession(std::optional<Session> session)
{
    if (session && m_run && m_run->record.id == session->id) {
        m_run->record = std::move(*session);
        return;
    }
    startRun(session ? std::make_shared<DictationRun>(std::move(*session)) : nullptr);
}

void DictationCoordinator::startRun(std::shared_ptr<DictationRun> run)
{
    if (!run && !m_run)
        return;
    const std::shared_ptr<DictationRun> ended = std::exchange(m_run, std::move(run));
    setPartialTranscript(QString());
    setCorrectedTranscript(QString());
    setCorrectionSegments({});
    if (ended && ended->live) {
        std::shared_ptr<LiveTranscribing> live = ended->live;
        live->setPartialHandler({});
        post([live](DictationCoordinator&) { live->abort(); });
    }
}

void DictationCoordinator::setCoachingHint(const std::optional<QString>& hint)
{
    if (m_coachingHint == hint)
        return;
    m_coachingHint = hint;
    emit coachingHintChanged();
}

void DictationCoordinator::setMicLevel(float level)
{
    if (m_micLevel == level)
        return;
    m_micLevel = level;
    emit micLevelChanged();
}

void DictationCoordinator::setAudioFlowing(bool flowing)
{
    if (m_audioFlowing == flowing)
        return;
    m_audioFlowing = flowing;
    emit audioFlowingChanged();
}

void DictationCoordinator::setPartialTranscript(const QString& text)
{
    if (m_partialTranscript == text)
        return;
    m_partialTranscript = text;
    emit partialTranscriptChanged();
}

void DictationCoordinator::setCorrectedTranscript(const QString& text)
{
    if (m_correctedTranscript == text)
        return;
    m_correctedTranscript = text;
    emit correctedTranscriptChanged();
}

void DictationCoordinator::setCorrectionSegments(const QList<TranscriptDiff::Segment>& segments)
{
    if (m_correctionSegments == segments)
        return;
    m_correctionSegments = segments;
    emit correctionSegmentsChanged();
}

void DictationCoordinator::setIsAgent(bool agent)
{
    if (m_isAgent == agent)
        return;
    m_isAgent = agent;
    emit isAgentChanged();
}

void DictationCoordinator::setAgentLabel(const std::optional<QString>& label)
{
    if (m_finishingLabel == label)
        return;
    m_finishingLabel = label;
    emit finishingLabelChanged();
}

void DictationCoordinator::clearLastResult()
{
    if (!m_lastResult)
        return;
    m_lastResult.reset();
    emit lastResultChanged();
}

// Records ---------------------------------------------------------------------------------------

void DictationCoordinator::updateRecord(const std::function<void(SessionMeta&)>& change)
{
    if (!m_run)
        return;
    Session changed = m_run->record;
    change(changed.meta);
    changed.meta.writeInBackground(changed.folder);
    const SessionMeta meta = changed.meta;
    const QString folder = changed.folder;
    setSession(std::move(changed));
    emit sessionUpdated(meta, folder);
}

void DictationCoordinator::discardSession()
{
    if (!m_run)
        return;
    const QUuid id = m_run->record.id;
    SessionMeta::discardPendingWrites(m_run->record.folder);
    QDir folder(m_run->record.folder);
    if (folder.exists() && !folder.removeRecursively())
        qCWarning(Log::session()) << "could not remove the session folder"
                                  << Log::priv(m_run->record.folder);
    emit sessionDiscarded(id);
}

// Entry points ----------------------------------------------------------------------------------

bool DictationCoordinator::handle(HotkeyIntent intent)
{
    switch (intent) {
    case HotkeyIntent::begin: {
        const bool ok = begin();
        m_agentEligible = ok && m_run ? std::optional(m_run->record.id) : std::nullopt;
        return ok;
    }
    case HotkeyIntent::lockIn:
        if (m_state.kind() == DictationState::Kind::warming) {
            m_pendingLockIn = true;
            return true;
        }
        return apply(DictationEvent(DictationEvent::Kind::lockIn));
    case HotkeyIntent::finalize:
        finalize();
        return true;
    case HotkeyIntent::cancel:
        cancel(std::nullopt);
        return true;
    case HotkeyIntent::shortTapHint:
        handleShortTap();
        return true;
    case HotkeyIntent::abortAccidental:
        handleAccidentalChord();
        return true;
    case HotkeyIntent::markAgent:
        return markAgent();
    }
    return false;
}

void DictationCoordinator::lockHandsFree()
{
    if (m_state.kind() == DictationState::Kind::warming)
        m_pendingLockIn = true;
    else
        apply(DictationEvent(DictationEvent::Kind::lockIn));
}

bool DictationCoordinator::beginHeld(SessionPurpose purpose)
{
    m_pendingPurpose = purpose;
    const bool ok = begin();
    m_agentEligible = ok && m_run ? std::optional(m_run->record.id) : std::nullopt;
    if (ok)
        m_pendingHandBack = purpose;
    m_pendingPurpose.reset();
    return ok;
}

bool DictationCoordinator::beginTranscriptOnly(SessionPurpose purpose)
{
    m_pendingPurpose = purpose;
    const bool ok = begin();
    m_agentEligible = ok && m_run ? std::optional(m_run->record.id) : std::nullopt;
    if (ok) {
        if (purpose != SessionPurpose::ask)
            m_pendingHandBack = purpose;
        lockHandsFree();
    }
    m_pendingPurpose.reset();
    return ok;
}

bool DictationCoordinator::beginAgentHandsFree()
{
    const bool ok = begin();
    m_agentEligible = ok && m_run ? std::optional(m_run->record.id) : std::nullopt;
    if (!ok)
        return false;
    if (!markAgent()) {
        cancel(std::nullopt);
        return false;
    }
    lockHandsFree();
    return true;
}

bool DictationCoordinator::markAgent()
{
    // A request needs an agent to carry it out.
    if (!m_services.agent || !m_services.agent->agentEnabled() || !m_run
        || m_run->record.context.purpose != SessionPurpose::dictation
        || m_agentEligible != std::optional(m_run->record.id))
        return false;
    const auto kind = m_state.kind();
    if (kind != DictationState::Kind::recording && kind != DictationState::Kind::warming)
        return false;
    Session changed = m_run->record;
    changed.context.purpose = SessionPurpose::agent;
    setSession(changed);
    setIsAgent(true);
    updateRecord([](SessionMeta& meta) {
        meta.purpose = QStringLiteral("agent");
        meta.errorCode = QStringLiteral("agent");
    });
    emit agentStarted(m_run->record.context);
    return true;
}

// State -----------------------------------------------------------------------------------------

QString DictationCoordinator::stateLabel(const DictationState& state)
{
    if (const auto outcome = state.outcome())
        return QStringLiteral("done:") + caseName(*outcome);
    if (const auto failure = state.failure())
        return QStringLiteral("failed:") + caseName(*failure);
    const QString description = state.description();
    const QString head = description.section(QLatin1Char('('), 0, 0);
    return head.isEmpty() ? QStringLiteral("state") : head;
}

bool DictationCoordinator::apply(const DictationEvent& event)
{
    const std::optional<DictationState> next = DictationStateMachine::next(m_state, event);
    if (!next) {
        qCDebug(Log::session()).noquote() << QStringLiteral("ignored event %1 in %2")
                                                 .arg(event.description(), m_state.description());
        return false;
    }
    setState(*next);
    qCInfo(Log::session()).noquote() << QStringLiteral("state → %1").arg(m_state.description());
    FlowTrace::shared().markSession(stateLabel(m_state),
        m_run ? std::optional(m_run->record.id) : std::nullopt, FlowTrace::uptimeNanoseconds());
    return true;
}

// Key-up, cancel and the key gestures
// --------------------------------------------------------------

void DictationCoordinator::finalize()
{
    if (!m_run)
        return;
    if (!apply(DictationEvent(DictationEvent::Kind::finalize)))
        return;
    cancelRecordingCap();

    Session changed = m_run->record;
    const SessionPurpose purpose = changed.context.purpose;
    if (purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction)
        changed.context.selectedText.reset();
    else
        changed.context.selectedText
            = m_services.context ? m_services.context->selectedText() : std::nullopt;
    setSession(changed);

    if (m_isAgent && m_run)
        emit agentKeysUp(m_run->record.context);

    std::shared_ptr<AudioCapturing> engine = std::exchange(m_capture, nullptr);
    const float level = m_latestLevel;
    const float threshold = trailingThreshold();
    setMicLevel(0);
    m_trailingAborted = false;

    const bool trailing = level >= threshold;
    SharedTask<AudioCaptureResult> stop(stopCapture(engine, trailing));
    const QUuid sessionID = m_run->record.id;
    m_pendingStop = PendingStop { sessionID, stop };
    runFromTake(stop, sessionID);
}

void DictationCoordinator::cancel(const std::optional<QString>& hint)
{
    if (!apply(DictationEvent(DictationEvent::Kind::cancel))) {
        setCoachingHint(hint);
        return;
    }
    if (m_run && m_run->inFlight) {
        m_run->inFlight->cancel();
        m_run->inFlight.reset();
    }
    setMicLevel(0);
    cancelRecordingCap();
    setCoachingHint(hint);
    if (!m_run)
        return;

    const Session cancelled = m_run->record;
    const std::shared_ptr<SendLedger> ledger = m_run->ledger;
    if (auto engine = std::exchange(m_capture, nullptr)) {
        auto stopEngine
            = [](std::shared_ptr<AudioCapturing> held) -> QCoro::Task<AudioCaptureResult> {
            co_return co_await held->stop();
        };
        SharedTask<AudioCaptureResult> stop(stopEngine(engine));
        m_pendingStop = PendingStop { cancelled.id, stop };
        awaitCancelledStop(stop, cancelled, ledger);
    } else if (m_pendingStop && m_pendingStop->sessionID == cancelled.id) {
        m_trailingAborted = true;
        awaitCancelledStop(m_pendingStop->task, cancelled, ledger);
    } else {
        finishCancelledSession(std::nullopt, cancelled, ledger);
    }
}

void DictationCoordinator::handleShortTap()
{
    const QString hint = settings().doubleTapLock()
        ? QStringLiteral("Hold to talk · double-tap to lock it on")
        : QStringLiteral("Hold to talk · tap Space while holding for hands-free");
    switch (m_state.kind()) {
    case DictationState::Kind::recording:
        if (m_state.locked())
            finalize();
        else
            cancel(hint);
        break;
    case DictationState::Kind::warming:
        cancel(hint);
        break;
    case DictationState::Kind::finalizing:
    case DictationState::Kind::transcribing:
    case DictationState::Kind::inserting:
        qCInfo(Log::session()) << "short tap ignored — session in flight";
        break;
    default:
        setCoachingHint(hint);
        break;
    }
}

void DictationCoordinator::handleAccidentalChord()
{
    switch (m_state.kind()) {
    case DictationState::Kind::recording:
        if (m_state.locked())
            finalize();
        else
            cancel(std::nullopt);
        break;
    case DictationState::Kind::warming:
        cancel(std::nullopt);
        break;
    case DictationState::Kind::finalizing:
    case DictationState::Kind::transcribing:
    case DictationState::Kind::inserting:
        qCInfo(Log::session()) << "accidental chord ignored — session in flight";
        break;
    default:
        break;
    }
}

void DictationCoordinator::onLevel(float level)
{
    setMicLevel(level);
    m_latestLevel = level;
    m_noiseFloor.ingest(level);
}

} // namespace lumavert
