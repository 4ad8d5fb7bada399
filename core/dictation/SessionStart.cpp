#include "core/dictation/SessionStart.h"

#include "core/dictation/CaptureFaults.h"
#include "core/dictation/CaptureStart.h"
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

SessionStart::SessionStart(DictationCoordinator& coordinator)
    : m_coordinator(coordinator)
{
}

bool SessionStart::begin()
{
    using Kind = DictationState::Kind;
    switch (m_coordinator.m_state.kind()) {
    case Kind::recording:
    case Kind::warming:
    case Kind::finalizing:
    case Kind::transcribing:
    case Kind::inserting:
        qCInfo(Log::session()).noquote()
            << QStringLiteral("begin ignored: session already active (%1)")
                   .arg(m_coordinator.m_state.description());
        return false;
    default:
        break;
    }

    if (m_coordinator.m_services.context && m_coordinator.m_services.context->secureInputActive()) {
        if (const auto holder = SecureInput::holder()) {
            m_coordinator.setCoachingHint(holder->name + QStringLiteral(" has secure input on. ")
                + SecureInput::advice(holder->name));
            qCInfo(Log::session()).noquote()
                << QStringLiteral("begin refused: secure input held by %1 (pid %2)")
                       .arg(holder->name)
                       .arg(holder->pid);
        } else {
            m_coordinator.setCoachingHint(
                QStringLiteral("Can't dictate here — another app has secure input on"));
            qCInfo(Log::session()) << "begin refused: secure input active, holder unknown";
        }
        return false;
    }

    m_coordinator.setState(DictationState::idle());
    m_coordinator.setCoachingHint(std::nullopt);
    m_coordinator.setIsAgent(false);
    m_coordinator.m_pendingLockIn = false;
    m_coordinator.apply(DictationEvent(DictationEvent::Kind::hotkeyBegin));

    const QUuid id = QUuid::createUuid();
    const QDateTime startedAt = m_coordinator.now();
    FlowTrace::shared().begin(id, FlowTrace::uptimeNanoseconds());

    const auto folder = FileLayout::sessionFolder(id, startedAt);
    if (!folder) {
        qCCritical(Log::audio()).noquote()
            << QStringLiteral("session setup failed: %1")
                   .arg(QString::fromStdString(folder.error().message()));
        m_coordinator.apply(DictationEvent::engineFailed(DictationFailure::audio));
        m_coordinator.startRun(nullptr);
        return false;
    }

    SessionMeta meta(id, startedAt, SessionMeta::Status::recording);

    DictationContext context = m_coordinator.m_services.context
        ? m_coordinator.m_services.context->context()
        : DictationContext {};
    FlowTrace::shared().markSession(
        QStringLiteral("contextRead"), id, FlowTrace::uptimeNanoseconds());
    const SessionPurpose purpose
        = m_coordinator.m_pendingPurpose.value_or(SessionPurpose::dictation);
    context.purpose = purpose;

    const QString folderPath = *folder;
    auto run = std::make_shared<DictationRun>(DictationRun::Record {
        id, folderPath, startedAt, context, meta, 1.0f, std::nullopt, std::nullopt });

    if ((purpose == SessionPurpose::dictation || purpose == SessionPurpose::agent)
        && m_coordinator.m_services.context) {
        if (auto words = m_coordinator.m_services.context->workspaceHints(context))
            run->hints = SharedTask<QStringList>(
                collectHints(*words, run->ledger, m_coordinator.m_services.context));
    }
    if (purpose == SessionPurpose::dictation && m_coordinator.m_services.context)
        run->styleSample = m_coordinator.m_services.context->styleSample(context);
    if (purpose == SessionPurpose::dictation && m_coordinator.m_services.context
        && m_coordinator.settings().matchChatLanguage())
        run->chatLanguage = m_coordinator.m_services.context->chatLanguage(context);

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
    run->capture.noiseHandling = m_coordinator.settings().noiseHandlingEnabled();
    m_coordinator.startRun(run);

    std::shared_ptr<AudioCapturing> engine = m_coordinator.m_services.capture
        ? m_coordinator.m_services.capture->makeEngine()
        : nullptr;
    run->capture.engine = engine;
    if (engine)
        installEngineHandlers(*engine, run);
    else
        m_coordinator.setAudioFlowing(false);

    std::weak_ptr<DictationRun> weakRun = run;
    m_coordinator.post([weakRun](DictationCoordinator& coordinator) {
        if (const std::shared_ptr<DictationRun> held = weakRun.lock())
            CaptureStart(coordinator, held).start();
    });
    return true;
}

void SessionStart::installEngineHandlers(
    AudioCapturing& engine, const std::shared_ptr<DictationRun>& run)
{
    QPointer<DictationCoordinator> self(&m_coordinator);
    std::weak_ptr<DictationRun> weakRun = run;
    // The engine calls these on its own threads; each hops to the main thread first, and a
    // report of an engine whose dictation is gone is dropped there.
    auto onMain = [self, weakRun](std::function<void(CaptureFaults&)> work) {
        if (!self)
            return;
        self->post([weakRun, work = std::move(work)](DictationCoordinator& coordinator) {
            if (const std::shared_ptr<DictationRun> held = weakRun.lock()) {
                CaptureFaults faults(coordinator, held);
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
    m_coordinator.setAudioFlowing(false);
    engine.onFirstAudio
        = [onMain](quint64 time) { onMain([time](CaptureFaults& c) { c.firstAudio(time); }); };
}

} // namespace lumavert
