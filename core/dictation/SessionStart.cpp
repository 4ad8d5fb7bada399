// Session start: folder, record, context, side readings and the capture engine.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/base/WritingMode.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/FlowTrace.h"
#include "core/input/SecureInput.h"

namespace lumavert {

namespace {

bool isTranscriptOnly(SessionPurpose purpose)
{
    return purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction;
}

// Awaits the application's hint words and names their sources in this session's ledger; holds
// the ledger it was started with, never the coordinator's current one.
QCoro::Task<QStringList> collectHints(SharedTask<QStringList> words,
    std::shared_ptr<SendLedger> ledger, std::shared_ptr<DictationContextSource> sources)
{
    QStringList list = co_await words;
    ledger->setSources(sources->hintSources(list));
    co_return list;
}

} // namespace

bool DictationCoordinator::begin()
{
    using Kind = DictationState::Kind;
    switch (m_state.kind()) {
    case Kind::recording:
    case Kind::warming:
    case Kind::finalizing:
    case Kind::transcribing:
    case Kind::inserting:
        qCInfo(Log::session()).noquote()
            << QStringLiteral("begin ignored: session already active (%1)")
                   .arg(m_state.description());
        return false;
    default:
        break;
    }

    if (m_services.context && m_services.context->secureInputActive()) {
        if (const auto holder = SecureInput::holder()) {
            setCoachingHint(holder->name + QStringLiteral(" has secure input on. ")
                + SecureInput::advice(holder->name));
            qCInfo(Log::session()).noquote()
                << QStringLiteral("begin refused: secure input held by %1 (pid %2)")
                       .arg(holder->name)
                       .arg(holder->pid);
        } else {
            setCoachingHint(QStringLiteral("Can't dictate here — another app has secure input on"));
            qCInfo(Log::session()) << "begin refused: secure input active, holder unknown";
        }
        return false;
    }

    setState(DictationState::idle());
    setCoachingHint(std::nullopt);
    setIsAgent(false);
    m_pendingLockIn = false;
    apply(DictationEvent(DictationEvent::Kind::hotkeyBegin));

    const QUuid id = QUuid::createUuid();
    const QDateTime startedAt = now();
    FlowTrace::shared().begin(id, FlowTrace::uptimeNanoseconds());

    const auto folder = FileLayout::sessionFolder(id, startedAt);
    if (!folder) {
        qCCritical(Log::audio()).noquote()
            << QStringLiteral("session setup failed: %1")
                   .arg(QString::fromStdString(folder.error().message()));
        apply(DictationEvent::engineFailed(DictationFailure::audio));
        m_capture.reset();
        setSession(std::nullopt);
        return false;
    }

    SessionMeta meta(id, startedAt, SessionMeta::Status::recording);

    DictationContext context
        = m_services.context ? m_services.context->context() : DictationContext {};
    FlowTrace::shared().markSession(
        QStringLiteral("contextRead"), id, FlowTrace::uptimeNanoseconds());
    const SessionPurpose purpose = m_pendingPurpose.value_or(SessionPurpose::dictation);
    context.purpose = purpose;

    const QString folderPath = *folder;
    auto run = std::make_shared<DictationRun>(
        Session { id, folderPath, startedAt, context, meta, 1.0f, std::nullopt, std::nullopt });

    if ((purpose == SessionPurpose::dictation || purpose == SessionPurpose::agent)
        && m_services.context) {
        if (auto words = m_services.context->workspaceHints(context))
            run->hints
                = SharedTask<QStringList>(collectHints(*words, run->ledger, m_services.context));
    }
    if (purpose == SessionPurpose::dictation && m_services.context)
        run->styleSample = m_services.context->styleSample(context);
    if (purpose == SessionPurpose::dictation && m_services.context
        && settings().matchChatLanguage())
        run->chatLanguage = m_services.context->chatLanguage(context);

    auto optionalText
        = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    meta.targetAppBundleID = optionalText(context.targetAppBundleID);
    meta.aiSource = optionalText(context.aiSource);
    if (context.writingMode)
        meta.writingMode = rawValue(*context.writingMode);
    if (isTranscriptOnly(purpose)) {
        meta.purpose = toRaw(purpose);
        meta.errorCode = toRaw(purpose);
    }
    meta.targetAppName = optionalText(context.targetAppName);
    meta.writeInBackground(folderPath);
    run->record.meta = meta;
    startRun(std::move(run));

    m_noiseFloor = NoiseFloorEstimator(600);
    // A level left from the last session would carry an early key-up into the trailing capture.
    m_latestLevel = 0;
    m_noiseHandlingActive = settings().noiseHandlingEnabled();

    std::shared_ptr<AudioCapturing> engine
        = m_services.capture ? m_services.capture->makeEngine() : nullptr;
    m_capture = engine;
    if (engine)
        installEngineHandlers(*engine, id);
    else
        setAudioFlowing(false);

    post([engine, id, folderPath](
             DictationCoordinator& self) { self.startCapture(engine, id, folderPath); });
    return true;
}

void DictationCoordinator::installEngineHandlers(AudioCapturing& engine, const QUuid& sessionID)
{
    QPointer<DictationCoordinator> self(this);
    auto onMain = [self](std::function<void(DictationCoordinator&)> work) {
        if (self)
            self->post(std::move(work));
    };
    // The engine calls these on its own threads; each hops to the main thread first. The
    // coordinator object itself lives until the application quits, so posting to it is safe.
    engine.onLevel
        = [onMain](float level) { onMain([level](DictationCoordinator& c) { c.onLevel(level); }); };
    engine.onDeviceChange = [onMain](const QString& text) {
        qCInfo(Log::audio()).noquote() << QStringLiteral("device change surfaced: %1").arg(text);
        onMain([text](DictationCoordinator& c) { c.surfaceDeviceChange(text); });
    };
    engine.onSilentInput = [onMain, sessionID](quint32 device) {
        onMain([device, sessionID](
                   DictationCoordinator& c) { c.handleSilentInput(device, sessionID); });
    };
    engine.onWriteFailure = [onMain, sessionID] {
        onMain([sessionID](DictationCoordinator& c) { c.stopAfterWriteFailures(sessionID); });
    };
    engine.onEngineDied = [onMain, sessionID](const QString& reason) {
        onMain([reason, sessionID](
                   DictationCoordinator& c) { c.stopAfterEngineDeath(reason, sessionID); });
    };
    setAudioFlowing(false);
    engine.onFirstAudio = [onMain, sessionID](quint64 time) {
        onMain([time, sessionID](DictationCoordinator& c) { c.noteFirstAudio(time, sessionID); });
    };
}

} // namespace lumavert
