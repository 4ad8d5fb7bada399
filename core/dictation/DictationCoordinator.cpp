#include "core/dictation/DictationCoordinator.h"

#include "core/dictation/DictationStateMachine.h"
#include "core/foundation/FlowTrace.h"
#include "core/foundation/Log.h"
#include "core/foundation/SettingsStore.h"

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
    if (m_inFlightTask)
        m_inFlightTask->cancel();
    if (m_liveSession)
        m_liveSession->setPartialHandler({});
}

Clock& DictationCoordinator::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::system();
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
    return m_session && m_session->id == sessionID;
}

std::optional<SessionPurpose> DictationCoordinator::currentPurpose() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->context.purpose;
}

std::optional<QString> DictationCoordinator::activeSessionFolder() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->folder;
}

// Observed properties ---------------------------------------------------------------------------

void DictationCoordinator::setState(const DictationState& state)
{
    m_state = state;
    const auto kind = state.kind();
    if (m_isAgent && (kind == DictationState::Kind::idle || state.isTerminal())) {
        setIsAgent(false);
        if (onAgentEnded)
            onAgentEnded();
    }
    if (kind == DictationState::Kind::idle && m_pendingHandBack) {
        const SessionPurpose purpose = *std::exchange(m_pendingHandBack, std::nullopt);
        if (purpose == SessionPurpose::instruction && onInstruction)
            onInstruction(std::nullopt);
        else if (purpose == SessionPurpose::reply && onReply)
            onReply(std::nullopt);
    }
    emit stateChanged();
}

void DictationCoordinator::setSession(std::optional<Session> session)
{
    const std::optional<QUuid> oldID = m_session ? std::optional(m_session->id) : std::nullopt;
    const std::optional<QUuid> newID = session ? std::optional(session->id) : std::nullopt;
    m_session = std::move(session);
    if (oldID == newID)
        return;
    ++m_pumpGeneration;
    setPartialTranscript(QString());
    setCorrectedTranscript(QString());
    setCorrectionSegments({});
    m_lastInterim.clear();
    if (auto live = std::exchange(m_liveSession, nullptr)) {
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
    if (!m_session)
        return;
    Session changed = *m_session;
    change(changed.meta);
    changed.meta.writeInBackground(changed.folder);
    const SessionMeta meta = changed.meta;
    const QString folder = changed.folder;
    setSession(std::move(changed));
    if (onSessionUpdate)
        onSessionUpdate(meta, folder);
}

void DictationCoordinator::discardSession()
{
    if (!m_session)
        return;
    const QUuid id = m_session->id;
    SessionMeta::discardPendingWrites(m_session->folder);
    QDir folder(m_session->folder);
    if (folder.exists() && !folder.removeRecursively())
        qCWarning(Log::session()) << "could not remove the session folder"
                                  << Log::priv(m_session->folder);
    if (onSessionDiscard)
        onSessionDiscard(id);
}

// Entry points ----------------------------------------------------------------------------------

bool DictationCoordinator::handle(HotkeyIntent intent)
{
    switch (intent) {
    case HotkeyIntent::begin: {
        const bool ok = begin();
        m_agentEligible = ok && m_session ? std::optional(m_session->id) : std::nullopt;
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
    m_agentEligible = ok && m_session ? std::optional(m_session->id) : std::nullopt;
    if (ok)
        m_pendingHandBack = purpose;
    m_pendingPurpose.reset();
    return ok;
}

bool DictationCoordinator::beginTranscriptOnly(SessionPurpose purpose)
{
    m_pendingPurpose = purpose;
    const bool ok = begin();
    m_agentEligible = ok && m_session ? std::optional(m_session->id) : std::nullopt;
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
    m_agentEligible = ok && m_session ? std::optional(m_session->id) : std::nullopt;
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
    if (!agentCommandAvailable || !agentEnabled || !agentEnabled() || !m_session
        || m_session->context.purpose != SessionPurpose::dictation
        || m_agentEligible != std::optional(m_session->id))
        return false;
    const auto kind = m_state.kind();
    if (kind != DictationState::Kind::recording && kind != DictationState::Kind::warming)
        return false;
    Session changed = *m_session;
    changed.context.purpose = SessionPurpose::agent;
    setSession(changed);
    setIsAgent(true);
    updateRecord([](SessionMeta& meta) {
        meta.purpose = QStringLiteral("agent");
        meta.errorCode = QStringLiteral("agent");
    });
    if (onAgentStarted)
        onAgentStarted(m_session->context);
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
        m_session ? std::optional(m_session->id) : std::nullopt, FlowTrace::uptimeNanoseconds());
    return true;
}

// Key-up, cancel and the key gestures
// --------------------------------------------------------------

void DictationCoordinator::finalize()
{
    if (!m_session)
        return;
    if (!apply(DictationEvent(DictationEvent::Kind::finalize)))
        return;
    cancelRecordingCap();

    Session changed = *m_session;
    const SessionPurpose purpose = changed.context.purpose;
    if (purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction)
        changed.context.selectedText.reset();
    else
        changed.context.selectedText
            = m_services.selectedText ? m_services.selectedText() : std::nullopt;
    setSession(changed);

    if (m_isAgent && m_session && onAgentKeysUp)
        onAgentKeysUp(m_session->context);

    std::shared_ptr<AudioCapturing> engine = std::exchange(m_capture, nullptr);
    const float level = m_latestLevel;
    const float threshold = trailingThreshold();
    setMicLevel(0);
    m_trailingAborted = false;

    const bool trailing = level >= threshold;
    SharedTask<AudioCaptureResult> stop(stopCapture(engine, trailing));
    const QUuid sessionID = m_session->id;
    m_pendingStop = PendingStop { sessionID, stop };
    awaitCaptureResult(stop, sessionID);
}

void DictationCoordinator::cancel(const std::optional<QString>& hint)
{
    if (!apply(DictationEvent(DictationEvent::Kind::cancel))) {
        setCoachingHint(hint);
        return;
    }
    if (m_inFlightTask) {
        m_inFlightTask->cancel();
        m_inFlightTask.reset();
    }
    setMicLevel(0);
    cancelRecordingCap();
    setCoachingHint(hint);
    if (!m_session)
        return;

    const Session cancelled = *m_session;
    if (auto engine = std::exchange(m_capture, nullptr)) {
        auto stopEngine
            = [](std::shared_ptr<AudioCapturing> held) -> QCoro::Task<AudioCaptureResult> {
            co_return co_await held->stop();
        };
        SharedTask<AudioCaptureResult> stop(stopEngine(engine));
        m_pendingStop = PendingStop { cancelled.id, stop };
        awaitCancelledStop(stop, cancelled);
    } else if (m_pendingStop && m_pendingStop->sessionID == cancelled.id) {
        m_trailingAborted = true;
        awaitCancelledStop(m_pendingStop->task, cancelled);
    } else {
        finishCancelledSession(std::nullopt, cancelled);
    }
}

void DictationCoordinator::handleShortTap()
{
    const QString hint = SettingsStore().doubleTapLock()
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
