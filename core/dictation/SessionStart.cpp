#include "core/dictation/SessionStart.h"

#include "core/dictation/CaptureFaults.h"
#include "core/dictation/CaptureStart.h"

#include "base/Log.h"
#include "base/WritingMode.h"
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

SessionStart::SessionStart(DictationStageHost& host)
    : m_host(host)
{
}

bool SessionStart::begin()
{
    using Kind = DictationState::Kind;
    switch (m_host.state().kind()) {
    case Kind::recording:
    case Kind::warming:
    case Kind::finalizing:
    case Kind::transcribing:
    case Kind::inserting:
        qCInfo(Log::session()).noquote()
            << QStringLiteral("begin ignored: session already active (%1)")
                   .arg(m_host.state().description());
        return false;
    default:
        break;
    }

    if (m_host.services().context && m_host.services().context->secureInputActive()) {
        if (const auto holder = SecureInput::holder()) {
            m_host.setCoachingHint(holder->name + QStringLiteral(" has secure input on. ")
                + SecureInput::advice(holder->name));
            qCInfo(Log::session()).noquote()
                << QStringLiteral("begin refused: secure input held by %1 (pid %2)")
                       .arg(holder->name)
                       .arg(holder->pid);
        } else {
            m_host.setCoachingHint(
                QStringLiteral("Can't dictate here — another app has secure input on"));
            qCInfo(Log::session()) << "begin refused: secure input active, holder unknown";
        }
        return false;
    }

    // Stamps where the key-down's work on the main thread begins.
    qCInfo(Log::session()) << "begin: talk key down";
    m_host.returnToIdle();
    m_host.setCoachingHint(std::nullopt);
    m_host.setIsAgent(false);
    m_host.takePendingLockIn();

    const QUuid id = QUuid::createUuid();
    const QDateTime startedAt = m_host.now();
    FlowTrace::shared().begin(id, FlowTrace::uptimeNanoseconds());

    const auto folder = FileLayout::sessionFolder(id, startedAt);
    if (!folder) {
        m_host.apply(DictationEvent(DictationEvent::Kind::hotkeyBegin));
        qCCritical(Log::audio()).noquote()
            << QStringLiteral("session setup failed: %1")
                   .arg(QString::fromStdString(folder.error().message()));
        m_host.apply(DictationEvent::engineFailed(DictationFailure::audio));
        m_host.startRun(nullptr);
        return false;
    }

    // The target is read once the microphone is on (readTarget), so that no read of the desktop
    // delays the first captured frame.
    const SessionPurpose purpose = m_host.requestedPurpose().value_or(SessionPurpose::dictation);
    DictationContext context;
    context.purpose = purpose;
    SessionMeta meta(id, startedAt, SessionMeta::Status::recording);
    if (isTranscriptOnly(purpose)) {
        meta.purpose = toRaw(purpose);
        meta.errorCode = toRaw(purpose);
    }
    const QString folderPath = *folder;
    meta.writeInBackground(folderPath);
    auto run = std::make_shared<DictationRun>(DictationRun::Record {
        id, folderPath, startedAt, context, meta, 1.0f, std::nullopt, std::nullopt });
    run->capture.noiseHandling = m_host.settings().noiseHandlingEnabled();
    m_host.startRun(run);

    std::shared_ptr<AudioCapturing> engine
        = m_host.services().capture ? m_host.services().capture->makeEngine() : nullptr;
    run->capture.engine = engine;
    if (engine)
        installEngineHandlers(*engine, run);
    else
        m_host.setAudioFlowing(false);

    // The microphone starts before the start of the dictation is told: what the state's
    // listeners do (the pill, the cue, the status item) comes after its first frame. The rest of
    // the start follows at the next turn, ahead of the engine's own reports.
    const std::weak_ptr<DictationRun> weakRun = run;
    const auto started = std::make_shared<std::optional<CaptureStart::Started>>();
    m_host.post([weakRun, started](DictationStageHost& host) {
        if (const std::shared_ptr<DictationRun> held = weakRun.lock())
            CaptureStart(host, held).finish(*started);
    });
    if (engine)
        *started = CaptureStart(m_host, run).startEngine();
    m_host.apply(DictationEvent(DictationEvent::Kind::hotkeyBegin));
    return true;
}

void SessionStart::readTarget(DictationStageHost& host, const std::shared_ptr<DictationRun>& run)
{
    const std::shared_ptr<DictationContextSource> source = host.services().context;
    if (run->ended() || !source)
        return;
    DictationRun::Record& record = run->record;
    DictationContext context = source->context();
    FlowTrace::shared().markSession(
        QStringLiteral("contextRead"), record.id, FlowTrace::uptimeNanoseconds());
    // What the dictation decided since its start stays.
    context.purpose = record.context.purpose;
    context.selectedText = record.context.selectedText;
    if (run->targetFixed) {
        context.targetAppBundleID = record.context.targetAppBundleID;
        context.targetAppName = record.context.targetAppName;
        context.targetPID = record.context.targetPID;
    }
    record.context = context;
    const SessionPurpose purpose = context.purpose;

    if (purpose == SessionPurpose::dictation || purpose == SessionPurpose::agent) {
        if (auto words = source->workspaceHints(context))
            run->hints = SharedTask<QStringList>(collectHints(*words, run->ledger, source));
    }
    if (purpose == SessionPurpose::dictation)
        run->styleSample = source->styleSample(context);
    if (purpose == SessionPurpose::dictation && host.settings().matchChatLanguage())
        run->chatLanguage = source->chatLanguage(context);

    auto optionalText
        = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    SessionMeta& meta = record.meta;
    meta.targetAppBundleID = optionalText(context.targetAppBundleID);
    meta.aiSource = optionalText(context.aiSource);
    if (context.writingMode)
        meta.writingMode = rawValue(*context.writingMode);
    meta.targetAppName = optionalText(context.targetAppName);
    meta.writeInBackground(record.folder);
}

void SessionStart::installEngineHandlers(
    AudioCapturing& engine, const std::shared_ptr<DictationRun>& run)
{
    const DictationStageHost::Ref self = m_host.ref();
    std::weak_ptr<DictationRun> weakRun = run;
    // The engine calls these on its own threads; each hops to the main thread first, and a
    // report of an engine whose dictation is gone is dropped there.
    auto onMain = [self, weakRun](std::function<void(CaptureFaults&)> work) {
        if (!self)
            return;
        self->post([weakRun, work = std::move(work)](DictationStageHost& host) {
            if (const std::shared_ptr<DictationRun> held = weakRun.lock()) {
                CaptureFaults faults(host, held);
                work(faults);
            }
        });
    };
    engine.onLevel
        = [onMain](float level) { onMain([level](CaptureFaults& c) { c.level(level); }); };
    engine.onDeviceChange = [onMain](const QString& text) {
        qCInfo(Log::audio()).noquote() << QStringLiteral("device change surfaced: %1").arg(text);
        onMain([text](CaptureFaults& c) { c.deviceChange(text); });
    };
    engine.onSilentInput = [onMain](quint32 device) {
        onMain([device](CaptureFaults& c) { c.silentInput(device); });
    };
    engine.onWriteFailure = [onMain] { onMain([](CaptureFaults& c) { c.writeFailures(); }); };
    engine.onEngineDied = [onMain](const QString& reason) {
        onMain([reason](CaptureFaults& c) { c.engineDied(reason); });
    };
    m_host.setAudioFlowing(false);
    engine.onFirstAudio
        = [onMain](quint64 time) { onMain([time](CaptureFaults& c) { c.firstAudio(time); }); };
}

} // namespace lumavert
