#include "core/dictation/CaptureStart.h"

#include "core/dictation/RecordingCap.h"
#include "core/dictation/SessionStart.h"

#include "base/Log.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/FlowTrace.h"

#include <QThreadPool>

namespace lumavert {

namespace {

DictationFailure failureOfStart(const CaptureStartError& error)
{
    if (const auto* capture = std::get_if<CaptureError>(&error)) {
        if (capture->kind == CaptureError::Kind::noInputDevice)
            return DictationFailure::noMicrophone;
    }
    return DictationFailure::audio;
}

} // namespace

CaptureStart::Started CaptureStart::startEngine()
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    run.live = c.services().transcription ? c.services().transcription->makeLiveSession() : nullptr;
    run.liveActive = run.live != nullptr;

    AudioCapturing::PcmSink sink;
    if (auto live = run.live) {
        std::weak_ptr<LiveTranscribing> weakLive = live;
        sink = [weakLive](const QByteArray& chunk) {
            if (auto held = weakLive.lock())
                held->enqueue(chunk);
        };

        // Partial texts are taken only while their dictation runs.
        const DictationStageHost::Ref self = hostRef();
        std::weak_ptr<DictationRun> weakRun = heldRun();
        live->setPartialHandler([self, weakRun](const QString& text) {
            const std::shared_ptr<DictationRun> held = weakRun.lock();
            if (!self || !held)
                return;
            held->lastInterim = text;
            self->setPartialTranscript(text);
        });
    }

    const std::optional<QString> hint
        = c.services().capture ? c.services().capture->beforeCapture() : std::nullopt;

    FlowTrace::shared().markSession(
        QStringLiteral("micStarting"), run.record.id, FlowTrace::uptimeNanoseconds());
    auto result = run.capture.engine->start(FileLayout::audioCAF(run.record.folder), sink);
    if (result)
        FlowTrace::shared().markSession(
            QStringLiteral("micStarted"), run.record.id, FlowTrace::uptimeNanoseconds());
    return Started { std::move(result), hint };
}

void CaptureStart::finish(const std::optional<Started>& started)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    if (ended() || !started || !run.capture.engine
        || c.state().kind() != DictationState::Kind::warming) {
        qCInfo(Log::audio()) << "engine start skipped — session moved on before the mic came up";
        if (!ended())
            SessionStart::readTarget(c, heldRun());
        return;
    }

    if (!started->result) {
        qCCritical(Log::audio()).noquote() << QStringLiteral("audio engine failed to start: %1")
                                                  .arg(describe(started->result.error()));
        c.apply(DictationEvent::engineFailed(failureOfStart(started->result.error())));
        if (auto held = std::exchange(run.capture.engine, nullptr)) {
            auto stopInBackground
                = [](std::shared_ptr<AudioCapturing> failed) -> QCoro::Task<void> {
                co_await failed->stop();
            };
            stopInBackground(held);
        }
        c.discardSession(run);
        c.endRun(heldRun());
        return;
    }

    c.apply(DictationEvent(DictationEvent::Kind::engineStarted));
    // The reads of the desktop come after the microphone, so that they never delay its first
    // frame; the live session waits for the hint words they start.
    SessionStart::readTarget(c, heldRun());
    if (run.live)
        openLiveSession(hostRef(), heldRun());
    if (started->hint)
        c.setCoachingHint(started->hint);
    if (c.takePendingLockIn())
        c.apply(DictationEvent(DictationEvent::Kind::lockIn));
    RecordingCap(c, heldRun()).arm();
}

QCoro::Task<void> CaptureStart::openLiveSession(
    DictationStageHost::Ref self, std::shared_ptr<DictationRun> run)
{
    Clock& clock = self->clock();
    const std::shared_ptr<LiveTranscribing> live = run->live;
    QStringList words;
    if (run->hints) {
        auto hints = *run->hints;
        auto waiting = valueWithin<QStringList>(clock, 0.2, [hints] { return hints.get(); });
        auto hinted = co_await waiting;
        words = hinted.value_or(QStringList {});
    }
    auto opening = live->begin(words, SendScope(run->ledger));
    const auto opened = co_await opening;
    if (!opened) {
        qCInfo(Log::transcription()).noquote()
            << QStringLiteral("live session did not open (%1) — this dictation uploads instead")
                   .arg(opened.error());
        // Only the dictation that made this live session loses its live result.
        if (run->live == live)
            run->liveActive = false;
    }
    if (!self)
        co_return;
    std::weak_ptr<DictationRun> weakRun = run;
    self->post([weakRun](DictationStageHost& c) {
        if (const std::shared_ptr<DictationRun> held = weakRun.lock())
            c.attachSent(*held);
    });
}

} // namespace lumavert
