#include "core/dictation/DictationCoordinator.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/dictation/CancelledSession.h"
#include "core/dictation/CaptureStop.h"
#include "core/dictation/DictationStateMachine.h"
#include "core/dictation/ResultInsertion.h"
#include "core/dictation/SessionStart.h"
#include "core/dictation/StoredDictationSettings.h"
#include "core/dictation/TrailingCapture.h"
#include "core/dictation/TranscriptChoice.h"
#include "core/dictation/TranscriptFinishing.h"
#include "core/dictation/TranscriptRouting.h"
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
    if (!m_run)
        return;
    m_run->capture.cap.cancel();
    m_run->token.cancel();
    if (m_run->live)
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

void DictationCoordinator::post(std::function<void(DictationStageHost&)> work)
{
    postTo(QCoreApplication::instance(), [self = ref(), work = std::move(work)] {
        if (self)
            work(*self);
    });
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

void DictationCoordinator::startRun(std::shared_ptr<DictationRun> run)
{
    if (!run && !m_run)
        return;
    const std::shared_ptr<DictationRun> ended = std::exchange(m_run, std::move(run));
    setPartialTranscript(QString());
    setCorrectedTranscript(QString());
    setCorrectionSegments({});
    if (!ended)
        return;
    ended->capture.cap.cancel();
    ended->token.cancel();
    if (ended->live) {
        std::shared_ptr<LiveTranscribing> live = ended->live;
        live->setPartialHandler({});
        post([live](DictationStageHost&) { live->abort(); });
    }
}

void DictationCoordinator::setCoachingHint(const std::optional<QString>& hint)
{
    // The same hint given again is told again: the user did the same thing again.
    if (!hint && !m_coachingHint)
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

void DictationCoordinator::endRun(const std::shared_ptr<DictationRun>& run)
{
    if (run && m_run == run)
        startRun(nullptr);
}

void DictationCoordinator::setAgentLabel(const std::optional<QString>& label)
{
    setFinishingLabel(label);
}

void DictationCoordinator::setFinishingLabel(const std::optional<QString>& label)
{
    if (m_finishingLabel == label)
        return;
    m_finishingLabel = label;
    emit finishingLabelChanged();
}

void DictationCoordinator::setLastResult(const QString& text)
{
    m_lastResult = text;
    emit lastResultChanged();
}

void DictationCoordinator::clearLastResult()
{
    if (!m_lastResult)
        return;
    m_lastResult.reset();
    emit lastResultChanged();
}

// Records ---------------------------------------------------------------------------------------

void DictationCoordinator::updateRecord(
    DictationRun& run, const std::function<void(SessionMeta&)>& change)
{
    if (run.ended())
        return;
    change(run.record.meta);
    run.record.meta.writeInBackground(run.record.folder);
    emit sessionUpdated(run.record.meta, run.record.folder);
}

void DictationCoordinator::attachSent(DictationRun& run)
{
    if (run.ended())
        return;
    const std::vector<SentItem> taken = run.ledger->drain();
    if (taken.empty())
        return;
    updateRecord(run, [&taken](SessionMeta& meta) {
        DictationReceipt receipt = meta.sent.value_or(DictationReceipt({}, false));
        receipt.append(taken);
        meta.sent = receipt;
    });
}

void DictationCoordinator::discardSession(DictationRun& run)
{
    SessionMeta::discardPendingWrites(run.record.folder);
    QDir folder(run.record.folder);
    if (folder.exists() && !folder.removeRecursively())
        qCWarning(Log::session()) << "could not remove the session folder"
                                  << Log::priv(run.record.folder);
    emit sessionDiscarded(run.record.id);
}

void DictationCoordinator::recordWritten(const SessionMeta& meta, const QString& folder)
{
    emit sessionUpdated(meta, folder);
}

void DictationCoordinator::sessionRemoved(const QUuid& sessionID)
{
    emit sessionDiscarded(sessionID);
}

// What the application is told ------------------------------------------------------------------

bool DictationCoordinator::land(DictationRun& run, const DictationEvent& event)
{
    if (!apply(event))
        return false;
    if (const auto outcome = m_state.outcome()) {
        DictationLanding landing = run.landing;
        landing.outcome = *outcome;
        emit landed(landing);
    }
    return true;
}

void DictationCoordinator::answerRequest(
    const DictationRun& run, const std::optional<QString>& text)
{
    const SessionPurpose purpose = run.record.context.purpose;
    if (purpose == SessionPurpose::instruction)
        emit instructionAnswered(text);
    else if (purpose == SessionPurpose::reply)
        emit replyAnswered(text);
    else if (purpose == SessionPurpose::ask && text)
        emit askAnswered(*text, run.record.id, run.record.folder);
}

float DictationCoordinator::trailingThreshold() const
{
    return m_run ? m_run->capture.trailingThreshold() : RunCapture().trailingThreshold();
}

// Entry points ----------------------------------------------------------------------------------

bool DictationCoordinator::begin()
{
    return SessionStart(*this).begin();
}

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

void DictationCoordinator::fixTarget(
    const QString& bundleID, const QString& name, std::optional<qint32> pid)
{
    if (!m_run)
        return;
    m_run->targetFixed = true;
    DictationContext& context = m_run->record.context;
    context.targetAppBundleID = bundleID;
    context.targetAppName = name;
    context.targetPID = pid;
    updateRecord(*m_run, [&](SessionMeta& meta) {
        meta.targetAppBundleID = bundleID.isEmpty() ? std::nullopt : std::optional(bundleID);
        meta.targetAppName = name.isEmpty() ? std::nullopt : std::optional(name);
    });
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
    m_run->record.context.purpose = SessionPurpose::agent;
    setIsAgent(true);
    updateRecord(*m_run, [](SessionMeta& meta) {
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
    const std::shared_ptr<DictationRun> run = m_run;
    run->capture.cap.cancel();

    // The stop starts first: the tail of the audio comes in while the selection is read.
    std::shared_ptr<AudioCapturing> engine = std::exchange(run->capture.engine, nullptr);
    const bool trailing
        = run->capture.stillTalking(run->capture.latestLevel, run->capture.noiseFloor.floorDB());
    setMicLevel(0);
    SharedTask<AudioCaptureResult> stop(TrailingCapture::stop(*this, run, engine, trailing));
    run->capture.stopping = stop;

    DictationContext& context = run->record.context;
    const SessionPurpose purpose = context.purpose;
    if (purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction)
        context.selectedText.reset();
    else
        context.selectedText
            = m_services.context ? m_services.context->selectedText() : std::nullopt;

    if (m_isAgent)
        emit agentKeysUp(context);

    runAfterKeyUp(run, stop);
}

QCoro::Task<void> DictationCoordinator::runAfterKeyUp(
    std::shared_ptr<DictationRun> run, SharedTask<AudioCaptureResult> stop)
{
    CaptureStop stopping(*this, run);
    const std::optional<AudioCaptureResult> take = co_await stopping.take(stop);
    if (!take)
        co_return;

    TranscriptChoice choosing(*this, run);
    const std::optional<TranscriptionResult> transcript = co_await choosing.transcript(*take);
    if (!transcript)
        co_return;

    TranscriptionResult routed = *transcript;
    TranscriptRouting routing(*this, run);
    const std::optional<TranscriptRoute> route = co_await routing.route(routed);
    if (!route)
        co_return;

    TranscriptFinishing finishing(*this, run);
    const std::optional<FinishedText> finished = co_await finishing.finish(routed, *route);
    if (!finished)
        co_return;
    DictationLanding& landing = run->landing;
    if (finished->finish) {
        landing.finish = finished->finish;
        landing.spoken = finished->spoken;
        landing.translatedTo = finished->translatedTo;
    }
    if (finished->note)
        landing.note = finished->note;

    ResultInsertion inserting(*this, run);
    co_await inserting.insert(*transcript, routed, *finished, *route);
}

void DictationCoordinator::cancel(const std::optional<QString>& hint)
{
    if (!apply(DictationEvent(DictationEvent::Kind::cancel))) {
        setCoachingHint(hint);
        return;
    }
    setMicLevel(0);
    setCoachingHint(hint);
    if (!m_run)
        return;
    const std::shared_ptr<DictationRun> run = m_run;
    run->capture.cap.cancel();
    // Every stage of the dictation stops at its next step; what it recorded stays.
    const Session cancelled = run->record;
    run->token.cancel();
    CancelledSession(*this, run).end(cancelled);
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

} // namespace lumavert
